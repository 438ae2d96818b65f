#include "runtime/bytecode/source_lines.h"

#include <cstdlib>
#include <cstring>

#include "base/memory_manager.h"
#include "runtime/code_entry.h"
#include "runtime/open_hash_map.h"

namespace {

struct TextAddressTraits {
    static int32_t Hash(const char* const& text) {
        return static_cast<int32_t>(((reinterpret_cast<uintptr_t>(text) >> 8) + 1) & 0x7FFFFFFF);
    }
    static bool Equal(const char* const& a, const char* const& b) { return a == b; }
};

void FreeTable(const char**, SourceLineTable** table) {
    MemMgr_Free((*table)->lines);
    delete *table;
}

using SourceLineCache = OpenHashMap<const char*, SourceLineTable*, TextAddressTraits>;

SourceLineCache& Cache() {
    static auto* cache = new SourceLineCache(8, FreeTable); // lives for the process
    return *cache;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// "#line <name> <number>" at the start of a line -> true with the name's place and the number.
bool ParseLineDirective(const char* line, int32_t length, int32_t* nameOffset, int32_t* nameLength,
                        int32_t* number) {
    static constexpr char kKeyword[] = "#line ";
    constexpr int32_t kKeywordLength = sizeof kKeyword - 1;
    if (length < kKeywordLength || memcmp(line, kKeyword, kKeywordLength) != 0) return false;
    int32_t at = kKeywordLength;
    while (at < length && IsBlank(line[at])) ++at;
    const int32_t nameStart = at;
    while (at < length && !IsBlank(line[at])) ++at;
    if (at == nameStart) return false;
    const int32_t nameEnd = at;
    while (at < length && IsBlank(line[at])) ++at;
    bool negative = false;
    if (at < length && (line[at] == '-' || line[at] == '+')) negative = line[at++] == '-';
    if (at >= length || line[at] < '0' || line[at] > '9') return false;
    int64_t value = 0;
    while (at < length && line[at] >= '0' && line[at] <= '9') {
        value = value * 10 + (line[at++] - '0');
        if (value > INT32_MAX) value = INT32_MAX;
    }
    *nameOffset = nameStart;
    *nameLength = nameEnd - nameStart;
    *number = static_cast<int32_t>(negative ? -value : value);
    return true;
}

SourceLineTable* Build(const char* text) {
    int32_t count = 1;
    for (const char* p = text; *p; ++p)
        if (*p == '\n') ++count;
    auto* table = new SourceLineTable{text, count, nullptr};
    table->lines =
        static_cast<SourceLine*>(MemMgr_AllocNoClear(sizeof(SourceLine) * static_cast<uint64_t>(count)));
    int32_t number = 1;
    int32_t nameOffset = -1;
    int32_t nameLength = 0;
    const char* start = text;
    for (int32_t i = 0; i < count; ++i) {
        const char* end = strchr(start, '\n');
        if (!end) end = start + strlen(start);
        int32_t length = static_cast<int32_t>(end - start);
        if (length > 0 && start[length - 1] == '\r') --length;
        const auto offset = static_cast<int32_t>(start - text);
        table->lines[i] = {number, offset, length, nameOffset, nameLength};
        int32_t directiveName = 0, directiveLength = 0, directiveNumber = 0;
        if (ParseLineDirective(start, length, &directiveName, &directiveLength, &directiveNumber)) {
            // The lines after the directive count from its number, under its name.
            number = directiveNumber;
            nameOffset = offset + directiveName;
            nameLength = directiveLength;
        } else {
            ++number;
        }
        start = *end ? end + 1 : end;
    }
    return table;
}

const SourceLine* LineOf(const DebugLineEntry* entry, const char* text) {
    if (!entry || !text) return nullptr;
    const SourceLineTable* table = SourceLines_Build(text);
    if (entry->lineIndex >= static_cast<uint32_t>(table->count)) return nullptr;
    return &table->lines[entry->lineIndex];
}

} // namespace

const DebugLineEntry* DebugInfo_FindEntry(const VMBuffer* lineTable, int32_t position) {
    if (!lineTable || !lineTable->m_code || lineTable->m_size < 8) return nullptr;
    const auto* entries = reinterpret_cast<const DebugLineEntry*>(lineTable->m_code);
    const int32_t count = lineTable->m_size / 8;
    // Binary search for the last entry whose position is not after the given one.
    int32_t low = 0, high = count;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (static_cast<int64_t>(entries[middle].position) <= position)
            low = middle + 1;
        else
            high = middle;
    }
    return low > 0 ? &entries[low - 1] : nullptr;
}

const SourceLineTable* SourceLines_Build(const char* text) {
    if (!text) return nullptr;
    SourceLineCache& cache = Cache();
    if (SourceLineTable** found = cache.Find(text)) return *found;
    SourceLineTable* table = Build(text);
    cache.Insert(text, table);
    return table;
}

int32_t SourceLines_LineOf(const DebugLineEntry* entry, const char* text, std::string* name) {
    if (name) name->clear();
    const SourceLine* line = LineOf(entry, text);
    if (!line) return -1;
    if (name && line->nameOffset >= 0)
        name->assign(text + line->nameOffset, static_cast<size_t>(line->nameLength));
    return line->number;
}

const char* SourceLines_Text(const DebugLineEntry* entry, const char* text) {
    static char buffer[1024];
    const SourceLine* line = LineOf(entry, text);
    if (!line) return "<unknown source line>";
    const int32_t length = line->textLength < static_cast<int32_t>(sizeof buffer) - 1
                               ? line->textLength
                               : static_cast<int32_t>(sizeof buffer) - 1;
    memcpy(buffer, text + line->textOffset, static_cast<size_t>(length));
    buffer[length] = '\0';
    return buffer;
}

void SourceLines_Forget() {
    Cache().Destroy();
}
