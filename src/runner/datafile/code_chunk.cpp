// CODE: the byte code of the code entries (data files run as byte code; a compiled game has none).
// Data: u32 count n, then n file offsets of records.
//   format 15 and later, 20-byte records: 0 name   4 u32 code length   8 u16 locals
//     10 u16 argument word   12 i32 code block, relative to this word   16 u32 start in the block
//   older, 8-byte records {name, length} followed by the code.
#include <algorithm>
#include <cinttypes>

#include "base/console.h"
#include "runner/datafile/chunk_loaders.h"
#include "runtime/code_entry.h"

namespace {

// Checks a record and its code against the CODE chunk; records the code's range.
bool CheckRecord(const DataChunk& chunk, uint32_t index, uint32_t record) {
    const FileView& v = g_DataFile.view;
    const bool newer = g_DataFile.codeNewFormat;
    const FileView inChunk(v.Base() + chunk.offset, chunk.size); // offsets relative to the chunk
    if (record < chunk.offset || !inChunk.Has(record - chunk.offset, newer ? 20 : 8))
        return DataFile_Error("code entry %u's record at %u lies outside the CODE chunk", index, record);
    const char* name = nullptr;
    if (!DataFile_ReadText(record, "a code entry's name", &name)) return false;
    const uint32_t length = v.U32(record + 4ull);
    uint64_t code = record + 8ull;
    if (newer) {
        code = static_cast<uint64_t>(static_cast<int64_t>(record) + 12 + v.I32(record + 12ull));
        if (length > 0 && v.U32(record + 16ull) >= length)
            return DataFile_Error("code entry %u starts at %u, past its %u-byte block", index,
                                  v.U32(record + 16ull), length);
    }
    if (length > 0 && (code < chunk.offset || !inChunk.Has(code - chunk.offset, length)))
        return DataFile_Error("code entry %u's %u bytes of code at %" PRIu64 " lie outside the CODE chunk",
                              index, length, code);
    if (length > 0) g_DataFile.codeRanges.emplace_back(code, code + length);
    return true;
}

// Sorts the code ranges and merges those that overlap or touch.
void MergeCodeRanges() {
    auto& ranges = g_DataFile.codeRanges;
    std::sort(ranges.begin(), ranges.end());
    size_t out = 0;
    for (const auto& r : ranges) {
        if (out > 0 && r.first <= ranges[out - 1].second)
            ranges[out - 1].second = std::max(ranges[out - 1].second, r.second);
        else
            ranges[out++] = r;
    }
    ranges.resize(out);
}

// Operand bytes of an instruction by its first type (bits 16-19).
uint32_t OperandSize(uint32_t word) {
    switch ((word >> 16) & 0xF) {
    case 0:
    case 3:
        return 8;
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
        return 4;
    default:
        return 0;
    }
}

// Older byte code, renumbered to the current opcodes in place.
void ConvertOlderCode(uint64_t code, uint32_t length) {
    static const uint8_t kOpcodes[32] = {0,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                         20, 21, 21, 21, 21, 21, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31};
    const FileView& v = g_DataFile.view;
    uint64_t pc = code;
    const uint64_t end = code + length;
    while (pc + 4 <= end) {
        uint8_t* word = v.Base() + pc;
        const uint8_t old = word[3] & 0x1F;
        const uint8_t renumbered = kOpcodes[old];
        word[3] = static_cast<uint8_t>((word[3] & 0xE0) | renumbered);
        if (renumbered == 21) word[1] = static_cast<uint8_t>(old - 16);
        pc += 4;
        if (word[3] & 0x40) pc += OperandSize(v.U32(pc - 4));
    }
}

} // namespace

bool CODE_Header(const DataChunk& chunk) {
    g_pStartupConsole->Output("Code_Load()\n");
    const FileView& v = g_DataFile.view;
    g_DataFile.codePresent = true;
    // The layout follows the version known now; everything that reads the records later uses it.
    g_DataFile.codeNewFormat = g_DataFile.newFormat;
    CodeRecords records;
    records.image = v.Base();
    records.imageSize = v.Size();
    records.chunkPresent = true;
    records.formatVersion = g_DataFile.version;
    if (!g_CompiledMode) {
        if (chunk.size < 4)
            return DataFile_Error("CODE at offset %" PRIu64 " is too short for its count", chunk.header);
        const uint32_t count = v.U32(chunk.offset);
        if (count > (chunk.size - 4) / 4 || count > 0x7FFFFFFF)
            return DataFile_Error("CODE at offset %" PRIu64 " lists %u entries but holds room for %u",
                                  chunk.header, count, (chunk.size - 4) / 4);
        g_DataFile.codeRanges.clear();
        for (uint32_t i = 0; i < count; ++i)
            if (!CheckRecord(chunk, i, v.U32(chunk.offset + 4 + 4ull * i))) return false;
        MergeCodeRanges();
        // The chains patch code only; the table and the records must lie apart from it so that
        // what was checked here stays as it was.
        if (DataFile_TouchesCode(chunk.offset, 4 + 4ull * count))
            return DataFile_Error("CODE at offset %" PRIu64 ": its table overlaps byte code", chunk.header);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t record = v.U32(chunk.offset + 4 + 4ull * i);
            if (DataFile_TouchesCode(record, g_DataFile.codeNewFormat ? 20 : 8))
                return DataFile_Error("code entry %u's record at %u overlaps byte code", i, record);
        }
        g_DataFile.codeTable = chunk.offset + 4;
        g_DataFile.codeCount = count;
        records.offsets = v.Base() + g_DataFile.codeTable;
        records.count = static_cast<int32_t>(count);
    }
    Code_SetRecords(records);
    return true;
}

bool CODE_Load(const DataChunk&) {
    // Compiled code binds its entries to compiled functions; newer byte code needs no conversion.
    if (g_CompiledMode || g_DataFile.codeNewFormat) return true;
    const FileView& v = g_DataFile.view;
    for (uint32_t i = 0; i < g_DataFile.codeCount; ++i) {
        const uint32_t record = v.U32(g_DataFile.codeTable + 4ull * i);
        const uint32_t length = v.U32(record + 4ull);
        // The records lie apart from every code range, so no chain has changed them since the check.
        if (length > 0 && DataFile_InCode(record + 8ull, length)) ConvertOlderCode(record + 8ull, length);
    }
    return true;
}
