// Small operations of the call layer that compiled code uses directly. (The object-type record of
// an object index is Object_FindByIndex of world/object_type.h; freeing a memory-manager block is
// MemoryManager_Free of base/memory_manager.h.)
#pragma once

#include <cstdint>

#include "runtime/value.h"

// A value holding a new empty plain struct (object kind 0, class "struct", StructPrototype), born in
// the allocation generation. The old payload is not released.
void RValue_InitNewStruct(RValue* value);
// A value holding a new string record with a copy of the text, count 1, without releasing the old
// payload; a null text gives an empty record with a null text.
void RValue_InitString(RValue* value, const char* text);
// A copy of a C text in memory-manager storage; null for null.
char* String_Duplicate(const char* text);
// String `+=`: the value's record is replaced by a new one (count 1) holding its text followed by
// the text of `other` (a string value; any other kind appends its text form). A value that holds no
// string is treated as the empty text. The old record is released.
void RefString_Append(RValue* value, const RValue* other);

// The report after a failed read of variable `id` (array index `arrayIndex`) of `target`: the
// index-out-of-range record (g_ArrayIndexFailure) first, then the instance-not-found flag
// (g_VariableInstanceNotFound, runtime/variable_access.h), else "Variable Get %d (%d, %d)" with -1
// replaced by the id of the running code's self (g_RunningSelf) when that is an instance.
void Variable_ReportGetError(int32_t target, int32_t id, int32_t arrayIndex);
