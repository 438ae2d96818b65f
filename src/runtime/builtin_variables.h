// The built-in variable registry: x, y, sprite_index ... by row index, which is the variable's id
// (always below 10000).
//
// Least form: rows hold names only, looked up by a linear search. The registry proper (getters,
// setters, the instance/global boundary and the hashed name index) replaces this file; nothing is
// registered by the runner yet, so every lookup answers "no built-in".
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

using BuiltinVariableGetter = bool (*)(CInstance* instance, int32_t arrayIndex, RValue* out);
using BuiltinVariableSetter = bool (*)(CInstance* instance, int32_t arrayIndex, RValue* value);

constexpr int32_t BUILTIN_VARIABLE_ROWS = 500;

// Appends a row; a later row of an equal name wins the name. Rows past the 500th are dropped.
void BuiltinVariable_Register(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter,
                              bool flag = false);
// The row index of a name, or -1 when no built-in has it.
int32_t BuiltinVariable_FindIndex(const char* name);
// The row's name, "<unknown built-in variable>" for an index outside the rows.
const char* BuiltinVariable_GetName(int32_t index);
int32_t BuiltinVariable_Count();
// Forgets every row (shut-down).
void BuiltinVariable_Clear();
