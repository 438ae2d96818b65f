// Property objects in their least form: the accessor object ("Property", kind 4) whose variables
// 0, 1 and 2 hold, as ptr values, the target object, the getter and the setter; reads call the
// getter and writes the setter. The array layer owns the full form; these keep its names.
#pragma once

#include <cstdint>

#include "runtime/function_types.h"
#include "runtime/value.h"

// The "no index" argument of a whole-value access.
constexpr int32_t PROPERTY_WHOLE_VALUE = INT32_MIN;

BRObjectBase* PropertyObject_Create(BRObjectBase* target, CompiledScriptFunction getter, CompiledScriptFunction setter);
// When the source holds a property object, its getter's result goes into out; otherwise a copy of
// the source (out's old payload released, references taken).
void RValue_ReadAccessor(RValue* out, const RValue* source, BRObjectBase* self, int32_t index);
// When the destination holds a property object, its setter receives the value; otherwise a plain
// assignment.
void RValue_AssignWithAccessor(RValue* destination, const RValue* value, BRObjectBase* self, int32_t index);
