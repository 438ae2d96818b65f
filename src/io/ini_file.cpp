#include "io/ini_file.h"

#include <strings.h>

#include <cstdio>

namespace {
std::string Trim(const std::string& s) {
    const char* blanks = " \t\r\n";
    const size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}
} // namespace

IniFile::IniFile(const char* path) {
    FILE* file = path ? fopen(path, "rb") : nullptr;
    if (!file) return;
    open_ = true;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    fclose(file);

    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trim(text.substr(at, end - at));
        at = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            sections_.push_back(
                {Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)), {}});
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos || sections_.empty()) continue;
        std::string value = Trim(line.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        sections_.back().entries.push_back({Trim(line.substr(0, equals)), value});
    }
}

const char* IniFile::Read(const char* section, const char* key) const {
    if (!section || !key) return nullptr;
    for (const Section& s : sections_) {
        if (strcasecmp(s.name.c_str(), section) != 0) continue;
        for (const Entry& e : s.entries)
            if (strcasecmp(e.key.c_str(), key) == 0) return e.value.c_str();
    }
    return nullptr;
}

const char* IniFile::SectionName(int32_t index) const {
    if (index < 0 || index >= SectionCount()) return nullptr;
    return sections_[index].name.c_str();
}
