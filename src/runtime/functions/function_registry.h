// The built-in function registry and the lookup of any function name.
//
// Function ids: 0 .. count - 1 the built-ins in registration order; 100000 + n script n of the
// script table; 500000 + n extension function n; -1 unknown.
#pragma once

#include <cstdint>

#include "runtime/arguments.h"

constexpr int32_t FUNCTION_ID_SCRIPT_BASE = 100000;
constexpr int32_t FUNCTION_ID_EXTENSION_BASE = 500000;

// Appends a record {name, function, argument count (-1: any)} and indexes the name. The name is
// not copied and must live for the program. A name already indexed is reported ("Function_Add
// being called twice for the same function name %s") after the index has moved to the new record;
// the old record stays reachable by its id. The flag is not kept.
void Function_Add(const char* name, BuiltinFunction function, int32_t argumentCount, bool flag);
// Fills the outputs from record `index`; leaves them untouched for an index outside the records.
void Function_GetInfo(int32_t index, const char** name, BuiltinFunction* function, int32_t* argumentCount);
// The record of `index`, or null.
const BuiltinFunctionRecord* Function_Record(int32_t index);
int32_t Function_Count();
// The record index of a registered name, or -1.
int32_t Function_Find(const char* name);
// Points a registered name's record at another function; nothing for an unknown name.
void Function_Replace(const char* name, BuiltinFunction function);
// Switches the grid and vertex built-ins between their checked and unchecked forms.
void Function_SetChecked(bool checked);
bool Function_IsChecked();
// Registers the two forms of one of the switched built-ins (the list in function_checked.cpp)
// -> false for a name not on the list.
bool Function_SetCheckedVariants(const char* name, BuiltinFunction checked, BuiltinFunction unchecked);
// Frees the records; count and capacity become 0 (shut-down).
void Function_Free();

// The id of any function name: a script (exact compiled name), an extension function, a built-in.
// Null or empty names are not found.
bool Code_Function_Find(const char* name, int32_t* id);
