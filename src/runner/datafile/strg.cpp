// STRG: the string table. Data: u32 count n, then n file offsets of entries; an entry is {u32
// byte length, the UTF-8 bytes, a zero byte}. References from other chunks point at the text
// (entry + 4); string pushes of byte code carry the index.
#include <cinttypes>

#include "base/console.h"
#include "runner/datafile/chunk_loaders.h"
#include "runtime/bytecode/vm.h"

bool STRG_Header(const DataChunk& chunk) {
    g_pStartupConsole->Output("ID_STRG\n");
    const FileView& v = g_DataFile.view;
    if (chunk.size < 4)
        return DataFile_Error("STRG at offset %" PRIu64 " is too short for its count", chunk.header);
    const uint32_t count = v.U32(chunk.offset);
    if (count > (chunk.size - 4) / 4)
        return DataFile_Error("STRG at offset %" PRIu64 " lists %u strings but holds room for %u",
                              chunk.header, count, (chunk.size - 4) / 4);
    // Every entry is checked once here, so string pushes may take texts by index unchecked.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = v.U32(chunk.offset + 4 + 4ull * i);
        if (!v.Has(entry, 4))
            return DataFile_Error("string %u's entry at %u lies outside the file", i, entry);
        const char* text = v.Text(entry + 4ull);
        if (!text) return DataFile_Error("string %u at %u has no terminator inside the file", i, entry + 4);
    }
    g_DataFile.stringTable = chunk.offset + 4;
    g_DataFile.stringCount = count;
    VM_SetStringTable(v.Base(), v.Base() + g_DataFile.stringTable, count);
    return true;
}
