#include "compiled_list.h"

#include <unordered_map>

namespace datafile {

int32_t CompiledIndexOf(const CompiledNames& names, std::string_view name) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int32_t>(i);
    return -1;
}

static std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool ParseCompiledNames(std::string_view text, CompiledNames& out, std::string& error) {
    out.clear();
    std::unordered_map<std::string, int> seen;
    int lineNumber = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        line = Trim(line);
        if (line.empty() || line.front() == '#') continue;
        if (line.find_first_of(" \t") != std::string_view::npos) {
            error = "line " + std::to_string(lineNumber) + ": a compiled-function name holds blanks";
            return false;
        }
        auto [it, added] = seen.emplace(std::string(line), lineNumber);
        if (!added) {
            error = "line " + std::to_string(lineNumber) + ": \"" + std::string(line) + "\" repeats line " +
                    std::to_string(it->second);
            return false;
        }
        out.emplace_back(line);
    }
    return true;
}

std::string FormatCompiledNames(const CompiledNames& names) {
    std::string text;
    for (const std::string& name : names) text += name + "\n";
    return text;
}

} // namespace datafile
