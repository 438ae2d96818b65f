// Accessor property objects (object kind 4, class name "Property"): variables 0, 1 and 2 hold, as
// ptr values, the target object, the getter and the setter. A variable or array element that holds
// one (a kind-6 value whose object has kind 4) is read through the getter and written through the
// setter; both are compiled functions called with self and other = the target (the accessing self
// when the target is null) and the array index as an int64 argument (whole value: INT32_MIN).
#pragma once

#include <cstdint>

#include "runtime/function_types.h"
#include "runtime/object_base.h"

BRObjectBase* PropertyObject_Create(BRObjectBase* target, CompiledScriptFunction getter,
                                    CompiledScriptFunction setter);

inline bool RValue_IsPropertyObject(const RValue* v) {
    return v->kind == VALUE_OBJECT && v->pObj && v->pObj->m_objectKind == OBJECT_KIND_PROPERTY;
}

// When destination holds a property object, calls its setter with (value, index as int64);
// otherwise a value assignment (nothing when destination and value are the same value).
void RValue_AssignWithAccessor(RValue* destination, const RValue* value, BRObjectBase* self, int32_t index);
// When source holds a property object, calls its getter with (index as int64) into out; otherwise
// copies source into out (old payload released, references taken).
void RValue_ReadAccessor(RValue* out, const RValue* source, BRObjectBase* self, int32_t index);
