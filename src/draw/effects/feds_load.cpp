#include "draw/effects/feds_load.h"

#include <cinttypes>

#include "base/data_file.h"
#include "draw/effects/effect_type.h"
#include "draw/effects/effects_manager.h"

namespace {

// The text at the word's offset -> false (reported) when the offset is not 0 and no terminated
// text lies there; 0 gives null.
bool TextAt(const FileView& view, uint64_t word, const char* what, const char** out) {
    const uint32_t offset = view.U32(word);
    *out = offset ? view.Text(offset) : nullptr;
    if (offset && !*out) return DataFile_Error("FEDS: %s at %u lies outside the file", what, offset);
    return true;
}

} // namespace

bool FEDS_Load(const DataChunk& chunk) {
    const FileView& view = g_DataFile.view;
    if (chunk.size < 8) return DataFile_Error("FEDS at offset %" PRIu64 " is too short", chunk.header);
    const int32_t count = view.I32(chunk.offset + 4);
    if (count <= 0) return true;
    if (8 + 4 * static_cast<uint64_t>(count) > chunk.size)
        return DataFile_Error("FEDS: %d entries do not fit in the chunk", count);
    for (int32_t e = 0; e < count; ++e) {
        const uint64_t entry = view.U32(chunk.offset + 8 + 4 * static_cast<uint64_t>(e));
        if (!view.Has(entry, 8))
            return DataFile_Error("FEDS: entry %d at %" PRIu64 " lies outside the file", e, entry);
        const char *name, *info;
        if (!TextAt(view, entry, "an effect name", &name) ||
            !TextAt(view, entry + 4, "an effect's info", &info))
            return false;
        if (!name) continue;
        EffectType* type = info ? EffectType_ParseInfo(name, info) : EffectType_MakeDefault(name);
        g_EffectsManager.Types().Insert(name, type);
    }
    return true;
}
