// The accessors the layers above the world provide for their rows (variable_builtin.h).
#include <cstring>
#include <string>
#include <vector>

#include "world/variable_builtin.h"

namespace {

struct Provided {
    std::string name;
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter;
};

std::vector<Provided>& Table() {
    static std::vector<Provided> table; // filled once at start-up, kept across games
    return table;
}

void Apply(const Provided& p) {
    const int32_t index = BuiltinVariable_FindIndex(p.name.c_str());
    if (index < 0) return;
    // No getter: the row keeps its own (the layer above provides the setter only).
    BuiltinVariable_SetAccessors(index, p.getter ? p.getter : g_BuiltinVariables[index].getter, p.setter);
}

} // namespace

bool BuiltinVariable_Provide(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter) {
    if (!name) return false;
    std::vector<Provided>& table = Table();
    Provided* entry = nullptr;
    for (Provided& p : table) {
        if (p.name == name) entry = &p;
    }
    if (!entry) entry = &table.emplace_back(Provided{name, nullptr, nullptr});
    entry->getter = getter;
    entry->setter = setter;
    Apply(*entry);
    return true;
}

void Variable_BuiltIn_ApplyProvided() {
    for (const Provided& p : Table()) Apply(p);
}
