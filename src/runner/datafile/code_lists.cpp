// GLOB (global-initialisation code), TXEN (game-end code): u32 count, then that many code indices.
// FEAT: u32 count, then that many text offsets. NINE is not handled yet.
#include <cinttypes>

#include "base/console.h"
#include "runner/datafile/chunk_loaders.h"
#include "runner/scripts/script_prepare.h"
#include "runtime/scripts/script.h"

namespace {

bool ReadCount(const DataChunk& chunk, const char* what, uint32_t* count) {
    const FileView& v = g_DataFile.view;
    if (chunk.size < 4)
        return DataFile_Error("%s at offset %" PRIu64 " is too short for its count", what, chunk.header);
    *count = v.U32(chunk.offset);
    if (*count > (chunk.size - 4) / 4)
        return DataFile_Error("%s at offset %" PRIu64 " lists %u entries but holds room for %u", what,
                              chunk.header, *count, (chunk.size - 4) / 4);
    return true;
}

bool ReadCodeList(const DataChunk& chunk, const char* what, std::vector<int32_t>& out) {
    uint32_t count = 0;
    if (!ReadCount(chunk, what, &count)) return false;
    out.resize(count);
    for (uint32_t i = 0; i < count; ++i) out[i] = g_DataFile.view.I32(chunk.offset + 4 + 4ull * i);
    return true;
}

} // namespace

bool GLOB_Load(const DataChunk& chunk) {
    if (!ReadCodeList(chunk, "GLOB", g_DataFile.globalInit)) return false;
    Script_SetGlobalInit(g_DataFile.globalInit);
    return true;
}

bool TXEN_Load(const DataChunk& chunk) {
    return ReadCodeList(chunk, "TXEN", g_DataFile.gameEnd);
}

bool FEAT_Load(const DataChunk& chunk) {
    uint32_t count = 0;
    if (!ReadCount(chunk, "FEAT", &count)) return false;
    g_DataFile.features.clear();
    for (uint32_t i = 0; i < count; ++i) {
        const char* text = nullptr;
        if (!DataFile_ReadText(chunk.offset + 4 + 4ull * i, "a feature name", &text)) return false;
        g_DataFile.features.push_back(text ? text : "");
    }
    return true;
}

bool NINE_Load(const DataChunk&) {
    g_pDebugConsole->Output("Nine-slice resource type not handled yet\n");
    return true;
}
