#include "runtime/debug_info.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "base/console.h"
#include "base/data_file.h"
#include "base/file_image.h"
#include "base/memory_manager.h"
#include "runtime/bytecode/source_lines.h"
#include "runtime/code_entry.h"

namespace {

struct SideFile {
    uint8_t* image = nullptr;
    uint64_t size = 0;
    uint64_t dbgiNumbers = 0; // offset of the c record numbers
    uint32_t dbgiNumberCount = 0;
    uint64_t dbgiOffsets = 0; // offset of the d record offsets
    uint32_t dbgiOffsetCount = 0;
    uint64_t scripts = 0;   // first script debug record
    uint64_t instances = 0; // first instance debug record
    uint32_t instanceCount = 0;
};
SideFile g_Side;

// The line tables handed out, by code index (owned copies, so their entries are aligned).
std::map<int32_t, VMBuffer*>& LineTables() {
    static auto* tables = new std::map<int32_t, VMBuffer*>(); // lives for the process
    return *tables;
}

bool ReadDbgi(const FileView& v, const DataChunk& chunk) {
    if (chunk.size < 4) return false;
    const uint32_t c = v.U32(chunk.offset);
    if (c > (chunk.size - 4) / 4) return false;
    const uint64_t second = chunk.offset + 4 + 4ull * c;
    if (!v.Has(second, 4) || second + 4 > chunk.offset + chunk.size) return false;
    const uint32_t d = v.U32(second);
    if (d > (chunk.offset + chunk.size - second - 4) / 4) return false;
    g_Side.dbgiNumbers = chunk.offset + 4;
    g_Side.dbgiNumberCount = c;
    g_Side.dbgiOffsets = second + 4;
    g_Side.dbgiOffsetCount = d;
    return true;
}

} // namespace

void DebugInfo_Free() {
    for (auto& table : LineTables()) delete table.second;
    LineTables().clear();
    // The source-line maps were made of the side file's texts.
    SourceLines_Forget();
    MemMgr_Free(g_Side.image);
    g_Side = SideFile{};
}

bool DebugInfo_Present() {
    return g_Side.image != nullptr;
}

void DebugInfo_Load(const char* dataFilePath) {
    DebugInfo_Free();
    if (!dataFilePath) return;
    std::string path = dataFilePath;
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
    path += ".brdebug";

    uint64_t size = 0;
    uint8_t* image = FileImage_Read(path.c_str(), &size, nullptr);
    if (!image) return;
    g_Side.image = image;
    g_Side.size = size;
    const FileView v(image, size);
    // Only a side file whose FORM size matches is read.
    if (!v.Has(0, 8) || v.U32(4) != size - 8) return;
    uint64_t at = 8;
    while (at < size) {
        if (!v.Has(at, 8) || !v.Has(at + 8, v.U32(at + 4))) {
            g_pErrorConsole->Output("Debug side file %s is cut off at offset %" PRIu64 "; it is ignored\n",
                                    path.c_str(), at);
            DebugInfo_Free();
            return;
        }
        DataChunk chunk{v.U32(at), at, at + 8, v.U32(at + 4)};
        g_pStartupConsole->Output("Process Chunk: %s   %d\n", ChunkTagText(chunk.tag).c_str(),
                                  static_cast<int32_t>(chunk.size));
        if (chunk.tag == ChunkTag("DBGI") && !ReadDbgi(v, chunk)) {
            g_pErrorConsole->Output("Debug side file %s: its DBGI chunk is damaged; it is ignored\n",
                                    path.c_str());
            DebugInfo_Free();
            return;
        }
        if (chunk.tag == ChunkTag("SCPT") && chunk.size >= 4) g_Side.scripts = chunk.offset + 4;
        if (chunk.tag == ChunkTag("INST") && chunk.size >= 4) {
            g_Side.instanceCount = v.U32(chunk.offset);
            g_Side.instances = chunk.offset + 4;
        }
        at = chunk.offset + chunk.size;
    }
}

const uint8_t* DebugInfo_ForCode(int32_t codeIndex) {
    if (!g_Side.image || codeIndex < 0 || static_cast<uint32_t>(codeIndex) >= g_Side.dbgiNumberCount)
        return nullptr;
    const FileView v(g_Side.image, g_Side.size);
    const uint32_t number = v.U32(g_Side.dbgiNumbers + 4ull * codeIndex);
    if (number >= g_Side.dbgiOffsetCount) return nullptr;
    const uint32_t record = v.U32(g_Side.dbgiOffsets + 4ull * number);
    if (!v.Has(record, 4)) return nullptr;
    return g_Side.image + record;
}

const char* DebugInfo_SourceText(int32_t codeIndex) {
    const uint8_t* record = DebugInfo_ForCode(codeIndex);
    if (!record) return nullptr;
    const FileView v(g_Side.image, g_Side.size);
    return v.Text(v.U32(static_cast<uint64_t>(record - g_Side.image)));
}

VMBuffer* DebugInfo_LineTable(int32_t codeIndex) {
    if (auto it = LineTables().find(codeIndex); it != LineTables().end()) return it->second;
    const uint8_t* record = DebugInfo_ForCode(codeIndex);
    if (!record) return nullptr;
    const FileView v(g_Side.image, g_Side.size);
    const auto at = static_cast<uint64_t>(record - g_Side.image);
    if (!v.Has(at, 8)) return nullptr;
    const uint32_t count = v.U32(at + 4);
    // Each entry is 8 bytes and the table must lie inside the side file.
    if (count == 0 || count > (g_Side.size - at - 8) / 8) return nullptr;
    auto* table = new VMBuffer();
    table->m_size = static_cast<int32_t>(count * 8);
    table->m_code = static_cast<uint32_t*>(MemMgr_AllocNoClear(count * 8ull));
    memcpy(table->m_code, g_Side.image + at + 8, count * 8ull);
    table->m_ownsCode = true;
    LineTables()[codeIndex] = table;
    return table;
}

const char* DebugInfo_InstanceCodeName(int32_t instanceId) {
    if (!g_Side.image || !g_Side.instances) return nullptr;
    const FileView v(g_Side.image, g_Side.size);
    for (uint32_t i = 0; i < g_Side.instanceCount; ++i) {
        const uint64_t at = g_Side.instances + 8ull * i;
        if (!v.Has(at, 8)) return nullptr;
        if (static_cast<int32_t>(v.U32(at)) == instanceId) return v.Text(v.U32(at + 4));
    }
    return nullptr;
}

const uint8_t* DebugInfo_Image(uint64_t* size) {
    if (size) *size = g_Side.size;
    return g_Side.image;
}
