// Ini files: "[section]" lines, "key=value" lines, ';' and '#' comment lines.
//
// LEAST(io): the file is read whole when opened; lookups compare section and key names without
// regard to case; values are trimmed, and a value in double quotes loses them. The files
// subsystem's own reader (writing, the ini built-ins) replaces this one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IniFile {
public:
    explicit IniFile(const char* path);
    bool IsOpen() const { return open_; }

    // The value of a key, or null when the section or the key is missing.
    const char* Read(const char* section, const char* key) const;
    int32_t SectionCount() const { return static_cast<int32_t>(sections_.size()); }
    const char* SectionName(int32_t index) const;

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    std::vector<Section> sections_;
    bool open_ = false;
};
