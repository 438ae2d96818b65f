#include "runner/language/language.h"

#include <cinttypes>

#include "base/data_file.h"

namespace {

struct LanguageTables {
    std::vector<const char*> entryNames;
    std::vector<LanguageRecord> languages;
    int32_t current = -1;
};

LanguageTables& Tables() {
    static LanguageTables* tables = new LanguageTables(); // lives for the process
    return *tables;
}

// The text whose offset is the word at a file offset (0: none) -> false (reported) when the word
// or the text lies outside the file.
bool TextAt(const FileView& view, uint64_t word, const char** text) {
    if (!view.Has(word, 4))
        return DataFile_Error("LANG: an offset at %" PRIu64 " lies outside the file", word);
    const uint32_t offset = view.U32(word);
    *text = offset ? view.Text(offset) : nullptr;
    if (offset && !*text)
        return DataFile_Error("LANG: the text at offset %u does not end inside the file", offset);
    return true;
}

} // namespace

void Language_Free() {
    LanguageTables& t = Tables();
    t.entryNames.clear();
    t.languages.clear();
    t.current = -1;
}

bool Language_LoadChunk(const DataChunk& chunk) {
    Language_Free();
    const FileView& view = g_DataFile.view;
    if (chunk.size < 12) return DataFile_Error("LANG at offset %" PRIu64 " is too short", chunk.header);
    const auto languages = static_cast<int32_t>(view.U32(chunk.offset + 4));
    const auto entries = static_cast<int32_t>(view.U32(chunk.offset + 8));
    if (languages <= 0 || entries <= 0) return true;
    const uint64_t L = static_cast<uint64_t>(languages);
    const uint64_t E = static_cast<uint64_t>(entries);
    // Every word the formula names must lie in the chunk: 3 + E + (E + 2) L words, counted without
    // overflow.
    const uint64_t words = chunk.size / 4;
    if (3 + E > words || E + 2 > (words - 3 - E) / L)
        return DataFile_Error("LANG: %" PRIu64 " languages of %" PRIu64 " entries do not fit in the chunk", L,
                              E);
    LanguageTables& t = Tables();
    t.entryNames.resize(E);
    for (uint64_t e = 0; e < E; ++e) {
        if (!TextAt(view, chunk.offset + 12 + 4 * e, &t.entryNames[e])) return Language_Free(), false;
    }
    t.languages.resize(L);
    for (uint64_t l = 0; l < L; ++l) {
        LanguageRecord& record = t.languages[l];
        const uint64_t at = chunk.offset + 12 + 4 * E + 4 * (E + 2) * l;
        if (!TextAt(view, at, &record.name) || !TextAt(view, at + 4, &record.region))
            return Language_Free(), false;
        record.texts.resize(E);
        for (uint64_t e = 0; e < E; ++e) {
            if (!TextAt(view, at + 8 + 4 * e, &record.texts[e])) return Language_Free(), false;
        }
    }
    t.current = 0;
    return true;
}

int32_t Language_Current() {
    return Tables().current;
}
int32_t Language_Count() {
    return static_cast<int32_t>(Tables().languages.size());
}
int32_t Language_EntryCount() {
    return static_cast<int32_t>(Tables().entryNames.size());
}
const char* Language_EntryName(int32_t entry) {
    const auto& names = Tables().entryNames;
    return entry >= 0 && static_cast<size_t>(entry) < names.size() ? names[static_cast<size_t>(entry)]
                                                                   : nullptr;
}
const LanguageRecord* Language_Get(int32_t index) {
    const auto& languages = Tables().languages;
    return index >= 0 && static_cast<size_t>(index) < languages.size()
               ? &languages[static_cast<size_t>(index)]
               : nullptr;
}
