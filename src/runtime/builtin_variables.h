// The built-in variable registry: x, y, sprite_index, score, argument0 ... by row index, which is
// the variable's id.
//
// Invariants:
//   - at most 500 rows; a row's index is its variable id, fixed for the run (the rows are filled
//     once at start-up, in an order the world's registration keeps), always below 10000;
//   - rows below the boundary (BuiltinVariable_InstanceCount) are instance variables, read and
//     written through the instance; rows from the boundary up are global built-ins. The byte code
//     addresses `argument` as boundary + 1 and `argument0` .. `argument15` as boundary + 2 + n;
//   - the name index maps each name to the latest row registered under it; its keys are the rows'
//     own name copies, so a row's name lives exactly as long as its index entry.
#pragma once

#include <cstdint>

class BRObjectBase;
struct RValue;

// Accessors of one built-in variable. `self` is the instance whose variable is accessed (an object of
// kind OBJECT_KIND_INSTANCE, which the world's accessors take as its CInstance), or null
// when the code runs on something that is not an instance (a struct, the global object): global
// built-ins ignore it, instance built-ins answer as their row says for no instance. The array
// index is NoArrayIndex when the script gave none. Both return false after reporting an error.
using BuiltinVariableGetter = bool (*)(BRObjectBase* self, int32_t arrayIndex, RValue* out);
using BuiltinVariableSetter = bool (*)(BRObjectBase* self, int32_t arrayIndex, const RValue* value);

constexpr int32_t BUILTIN_VARIABLE_ROWS = 500;
// Ids of built-in variables lie below this.
constexpr int32_t BUILTIN_VARIABLE_ID_LIMIT = 10000;
// The array index of a variable named without one.
constexpr int32_t NoArrayIndex = INT32_MIN;

struct BuiltinVariableEntry {
    char* name; // owned copy
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter; // null: read-only
    uint8_t settable;             // setter present
    // An instance row whose getter only reads a float field of the instance as a real: the field's
    // byte offset in the instance, else 0. Compiled code reads such a field where it stands.
    int32_t realField;
};

extern BuiltinVariableEntry g_BuiltinVariables[BUILTIN_VARIABLE_ROWS];
extern int32_t g_BuiltinVariableCount;
// The boundary: the row count when the global built-ins began registering.
extern int32_t BuiltinVariable_InstanceCount;

// Sets the registry up: the name index with 8 entries, all 500 rows cleared, the counts 0.
void BuiltinVariable_Init();
// Appends a row (the flag is not kept). A 501st registration shows "INTERNAL ERROR: Adding too many
// variables" and is dropped; a name registered before goes to the new row.
void BuiltinVariable_Register(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter,
                              bool flag = false);
// Replaces the accessors of a registered row (a subsystem that arrives takes over its rows).
void BuiltinVariable_SetAccessors(int32_t index, BuiltinVariableGetter getter, BuiltinVariableSetter setter);
// Marks an instance row's getter as the read of the float field at `offset` (see realField); a
// later SetAccessors that gives the row another getter forgets it.
void BuiltinVariable_SetRealField(int32_t index, int32_t offset);
// Records the row count as the boundary (the global built-ins follow).
void BuiltinVariable_MarkBoundary();
// The row index of a name, or -1 when no built-in has it.
int32_t BuiltinVariable_FindIndex(const char* name);
// The row's name, "<unknown built-in variable>" for an index outside the rows.
const char* BuiltinVariable_GetName(int32_t index);
int32_t BuiltinVariable_Count();
// Whether the id is a global built-in (boundary <= id < 10000, a registered row or not).
inline bool BuiltinVariable_IsGlobal(int32_t id) {
    return id >= BuiltinVariable_InstanceCount && id < BUILTIN_VARIABLE_ID_LIMIT;
}
// An instance variable's row (0 <= id < boundary).
inline bool BuiltinVariable_IsInstanceVar(int32_t id) {
    return id >= 0 && id < BuiltinVariable_InstanceCount;
}

// Calls a row's setter (the caller has checked that it has one), noting the row for
// BuiltinVariable_ReportWaitingWrite.
extern int32_t g_BuiltinVariableBeingSet;
inline bool BuiltinVariable_CallSetter(int32_t id, BRObjectBase* self, int32_t arrayIndex,
                                       const RValue* value) {
    g_BuiltinVariableBeingSet = id;
    return g_BuiltinVariables[id].setter(self, arrayIndex, value);
}
// The setter of a row whose subsystem has not arrived: the write is not lost silently but reported
// as "unable to set built in variable %s (not supported yet)\n" and fails.
bool BuiltinVariable_WaitingSetter(BRObjectBase* self, int32_t arrayIndex, const RValue* value);
// The same report from a setter that makes its own checks first -> false.
bool BuiltinVariable_ReportWaitingWrite();

// Reads a row: out becomes unset, then the getter's result for a registered row (self is passed
// on when it is an instance, else null); false for any other index.
bool BuiltinVariable_Get(BRObjectBase* self, int32_t index, int32_t arrayIndex, RValue* out);
// Writes a row through its setter; a row without one reports "unable to set built in variable %s\n"
// with its name. False for an index outside the rows, and when the setter fails.
bool BuiltinVariable_Set(BRObjectBase* self, int32_t index, int32_t arrayIndex, const RValue* value);

// Shut-down: frees the names, zeroes the rows, the counts and the name index, and releases the
// global-variable flags.
void BuiltinVariable_Clear();
