#include "runtime/builtin_variables.h"

#include <cstring>

#include "runtime/memory_manager.h"

namespace {
struct BuiltinVariableRow {
    char* name;  // owned copy
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter;
};
BuiltinVariableRow g_Rows[BUILTIN_VARIABLE_ROWS];
int32_t g_RowCount = 0;
}  // namespace

void BuiltinVariable_Register(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter, bool) {
    if (!name || g_RowCount >= BUILTIN_VARIABLE_ROWS) return;
    BuiltinVariableRow& row = g_Rows[g_RowCount];
    MemMgr_Free(row.name);
    const size_t length = strlen(name);
    row.name = static_cast<char*>(MemMgr_AllocNoClear(length + 1));
    memcpy(row.name, name, length + 1);
    row.getter = getter;
    row.setter = setter;
    ++g_RowCount;
}

int32_t BuiltinVariable_FindIndex(const char* name) {
    if (!name) return -1;
    // The last row of a name wins it.
    for (int32_t i = g_RowCount - 1; i >= 0; --i)
        if (strcmp(g_Rows[i].name, name) == 0) return i;
    return -1;
}

const char* BuiltinVariable_GetName(int32_t index) {
    if (index < 0 || index >= g_RowCount) return "<unknown built-in variable>";
    return g_Rows[index].name;
}

int32_t BuiltinVariable_Count() { return g_RowCount; }

void BuiltinVariable_Clear() {
    for (BuiltinVariableRow& row : g_Rows) {
        MemMgr_Free(row.name);
        row = {};
    }
    g_RowCount = 0;
}
