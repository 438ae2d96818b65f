#include "base/data_file.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "base/console.h"

DataFileState g_DataFile;

namespace {
std::string g_LastError;
}

std::string ChunkTagText(uint32_t tag) {
    std::string text(4, '?');
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((tag >> (8 * i)) & 0xFF);
        if (c >= 0x20 && c < 0x7F) text[i] = c;
    }
    return text;
}

bool ChunkWalk::Next(DataChunk& chunk) {
    if (failed_ || next_ >= view_.Size()) return false;
    if (!view_.Has(next_, 8)) {
        failed_ = true;
        return DataFile_Error("the chunk header at offset %" PRIu64 " is cut off by the end of the file",
                              next_);
    }
    chunk.tag = view_.U32(next_);
    chunk.header = next_;
    chunk.offset = next_ + 8;
    chunk.size = view_.U32(next_ + 4);
    if (!view_.Has(chunk.offset, chunk.size)) {
        failed_ = true;
        return DataFile_Error("chunk %s at offset %" PRIu64
                              " holds %u bytes, past the end of the file (%" PRIu64 " bytes)",
                              ChunkTagText(chunk.tag).c_str(), chunk.header, chunk.size, view_.Size());
    }
    next_ = chunk.offset + chunk.size;
    return true;
}

void DataFile_Begin(uint8_t* image, uint64_t size, const char* path) {
    g_DataFile = DataFileState{};
    g_DataFile.view = FileView(image, size);
    g_DataFile.path = path ? path : "";
}

bool DataFile_InCode(uint64_t offset, uint64_t length) {
    const auto& ranges = g_DataFile.codeRanges;
    // The last range that begins at or before offset.
    auto it =
        std::upper_bound(ranges.begin(), ranges.end(), offset,
                         [](uint64_t at, const std::pair<uint64_t, uint64_t>& r) { return at < r.first; });
    if (it == ranges.begin()) return false;
    --it;
    return offset + length <= it->second;
}

bool DataFile_TouchesCode(uint64_t offset, uint64_t length) {
    if (length == 0) return false;
    const auto& ranges = g_DataFile.codeRanges;
    // The first range that ends after offset begins before the end of the span, or none does.
    auto it =
        std::upper_bound(ranges.begin(), ranges.end(), offset,
                         [](uint64_t at, const std::pair<uint64_t, uint64_t>& r) { return at < r.second; });
    return it != ranges.end() && it->first < offset + length;
}

const DataChunk* DataFile_DeferredChunk(uint32_t tag) {
    for (const DataChunk& chunk : g_DataFile.deferred)
        if (chunk.tag == tag) return &chunk;
    return nullptr;
}

bool DataFile_Error(const char* format, ...) {
    char what[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(what, sizeof what, format, args);
    va_end(args);
    g_LastError = what;
    g_pErrorConsole->Output("Error in data file %s: %s\n", g_DataFile.path.c_str(), what);
    return false;
}

const std::string& DataFile_LastError() {
    return g_LastError;
}
void DataFile_ClearError() {
    g_LastError.clear();
}

bool DataFile_ReadText(uint64_t wordOffset, const char* what, const char** text) {
    const FileView& v = g_DataFile.view;
    *text = nullptr;
    if (!v.Has(wordOffset, 4))
        return DataFile_Error("%s at offset %" PRIu64 " lies outside the file", what, wordOffset);
    const uint32_t offset = v.U32(wordOffset);
    if (offset == 0) return true;
    *text = v.Text(offset);
    if (!*text) {
        if (offset >= v.Size())
            return DataFile_Error("%s (word at offset %" PRIu64 ") names text at %u, outside the file", what,
                                  wordOffset, offset);
        return DataFile_Error("%s (word at offset %" PRIu64 ") names text at %u that has no terminator", what,
                              wordOffset, offset);
    }
    return true;
}

// Checks the container: "FORM" and a size field that is the file size minus 8.
bool DataFile_CheckForm(const FileView& v) {
    if (!v.Has(0, 8))
        return DataFile_Error("the file holds %" PRIu64 " bytes, too few for a FORM header", v.Size());
    if (v.U32(0) != ChunkTag("FORM")) return DataFile_Error("the file does not start with FORM");
    const uint32_t formSize = v.U32(4);
    if (formSize != v.Size() - 8) {
        DataFile_Error("Error attempting to load wad file with unexpected size %" PRIu64 " szFORM %u",
                       v.Size(), formSize);
        return false;
    }
    return true;
}
