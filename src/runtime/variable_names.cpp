// The name table in its least form: a name map and the table of names by id. Built-in variable
// names are not consulted yet (the registry fills ids below 10000).
#include "runtime/variable_names.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct NameTable {
    std::unordered_map<std::string, int32_t> ids;
    std::vector<std::string> names;  // by id - 100000
};

NameTable& Names() {
    static NameTable* table = new NameTable();  // lives for the process
    return *table;
}

}  // namespace

int32_t Variable_IdForName(const char* name) {
    NameTable& t = Names();
    auto it = t.ids.find(name);
    if (it != t.ids.end()) return it->second;
    const int32_t id = VARIABLE_ID_FIRST_USER + static_cast<int32_t>(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(name, id);
    return id;
}

int32_t Variable_FindId(const char* name) { return Variable_LookupId(name); }

int32_t Variable_LookupId(const char* name) {
    NameTable& t = Names();
    auto it = t.ids.find(name);
    return it == t.ids.end() ? -1 : it->second;
}

const char* Variable_NameOfId(int32_t id) {
    NameTable& t = Names();
    const int64_t p = static_cast<int64_t>(id) - VARIABLE_ID_FIRST_USER;
    if (p < 0 || p >= static_cast<int64_t>(t.names.size())) return "<unknown variable>";
    return t.names[static_cast<size_t>(p)].c_str();
}

bool Variable_NameTableExists() { return true; }
