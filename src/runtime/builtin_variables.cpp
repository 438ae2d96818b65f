#include "runtime/builtin_variables.h"

#include <cstring>

#include "base/memory_manager.h"
#include "platform/dialogs.h"
#include "runtime/error_report.h"
#include "runtime/global_object.h"
#include "runtime/object_base.h"
#include "runtime/open_hash_map.h"
#include "runtime/string_hash.h"

int32_t g_BuiltinVariableBeingSet = -1;
BuiltinVariableEntry g_BuiltinVariables[BUILTIN_VARIABLE_ROWS];
int32_t g_BuiltinVariableCount = 0;
int32_t BuiltinVariable_InstanceCount = 0;

namespace {

struct BuiltinNameTraits {
    static int32_t Hash(const char* const& name) {
        return static_cast<int32_t>(HashString(name) & 0x7FFFFFFF);
    }
    static bool Equal(const char* const& a, const char* const& b) { return StringEquals(a, b); }
};
using BuiltinNameIndex = OpenHashMap<const char*, int32_t, BuiltinNameTraits>;

BuiltinNameIndex* g_NameIndex = nullptr;

BuiltinNameIndex& NameIndex() {
    if (!g_NameIndex) g_NameIndex = new BuiltinNameIndex(8);
    return *g_NameIndex;
}

BRObjectBase* AsInstance(BRObjectBase* self) {
    return self && self->m_objectKind == OBJECT_KIND_INSTANCE ? self : nullptr;
}

void ClearRows() {
    for (BuiltinVariableEntry& row : g_BuiltinVariables) {
        MemMgr_Free(row.name);
        row = {};
    }
    g_BuiltinVariableCount = 0;
    BuiltinVariable_InstanceCount = 0;
}

} // namespace

void BuiltinVariable_Init() {
    // The index's keys are the rows' names: drop it before they go.
    delete g_NameIndex;
    g_NameIndex = new BuiltinNameIndex(8);
    ClearRows();
}

void BuiltinVariable_Register(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter,
                              bool) {
    if (g_BuiltinVariableCount >= BUILTIN_VARIABLE_ROWS) {
        platform::Dialog_ShowMessage("INTERNAL ERROR: Adding too many variables");
        return;
    }
    if (!name) name = "";
    BuiltinVariableEntry& row = g_BuiltinVariables[g_BuiltinVariableCount];
    MemMgr_Free(row.name);
    const size_t length = strlen(name);
    row.name = static_cast<char*>(MemMgr_AllocNoClear(length + 1));
    memcpy(row.name, name, length + 1);
    row.getter = getter;
    row.setter = setter;
    row.settable = setter != nullptr;
    row.realField = 0;
    NameIndex().Insert(row.name, g_BuiltinVariableCount);
    ++g_BuiltinVariableCount;
}

void BuiltinVariable_MarkBoundary() {
    BuiltinVariable_InstanceCount = g_BuiltinVariableCount;
}

int32_t BuiltinVariable_FindIndex(const char* name) {
    if (!name || !g_NameIndex) return -1;
    const int32_t* row = g_NameIndex->Find(name);
    return row ? *row : -1;
}

const char* BuiltinVariable_GetName(int32_t index) {
    if (index < 0 || index >= g_BuiltinVariableCount) return "<unknown built-in variable>";
    return g_BuiltinVariables[index].name;
}

int32_t BuiltinVariable_Count() {
    return g_BuiltinVariableCount;
}

bool BuiltinVariable_Get(BRObjectBase* self, int32_t index, int32_t arrayIndex, RValue* out) {
    RValue_Release(out);
    RValue_InitUnset(out);
    if (index < 0 || index >= g_BuiltinVariableCount) return false;
    const BuiltinVariableEntry& row = g_BuiltinVariables[index];
    if (!row.getter) return false;
    return row.getter(AsInstance(self), arrayIndex, out);
}

bool BuiltinVariable_Set(BRObjectBase* self, int32_t index, int32_t arrayIndex, const RValue* value) {
    if (index < 0 || index >= g_BuiltinVariableCount) return false;
    const BuiltinVariableEntry& row = g_BuiltinVariables[index];
    if (!row.settable) {
        ReportRuntimeError("unable to set built in variable %s\n", row.name);
        return false;
    }
    return BuiltinVariable_CallSetter(index, AsInstance(self), arrayIndex, value);
}

void BuiltinVariable_SetAccessors(int32_t index, BuiltinVariableGetter getter, BuiltinVariableSetter setter) {
    if (index < 0 || index >= g_BuiltinVariableCount) return;
    BuiltinVariableEntry& row = g_BuiltinVariables[index];
    if (row.getter != getter) row.realField = 0; // the field stood for the getter it replaces
    row.getter = getter;
    row.setter = setter;
    row.settable = setter != nullptr;
}

void BuiltinVariable_SetRealField(int32_t index, int32_t offset) {
    if (index < 0 || index >= g_BuiltinVariableCount) return;
    g_BuiltinVariables[index].realField = offset;
}

bool BuiltinVariable_ReportWaitingWrite() {
    ReportRuntimeError("unable to set built in variable %s (not supported yet)\n",
                       BuiltinVariable_GetName(g_BuiltinVariableBeingSet));
    return false;
}

bool BuiltinVariable_WaitingSetter(BRObjectBase*, int32_t, const RValue*) {
    return BuiltinVariable_ReportWaitingWrite();
}

void BuiltinVariable_Clear() {
    if (g_NameIndex) g_NameIndex->Destroy();
    ClearRows();
    Variable_Global_FreeFlags();
}
