// Accessor property objects (object kind 4, class name "Property"): a target object, a getter and a
// setter. A variable or array element that holds one (a kind-6 value whose object has kind 4) is
// read through the getter and written through the setter.
#pragma once

#include <cstdint>

#include "runtime/object_base.h"

// The built-in function signature: result, self, other, argument count, contiguous arguments. The
// caller sets the result to undefined before the call.
using PropertyFunction = void (*)(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argumentCount,
                                  RValue* arguments);

// Variables 0, 1 and 2 hold, as ptr values, the target object, the getter and the setter. They live
// in the object itself until objects have variable maps; an unset slot is an absent variable.
class PropertyObject : public BRObjectBase {
public:
    PropertyObject(BRObjectBase* target, PropertyFunction getter, PropertyFunction setter);
    RValue* GetVarRef(int32_t id) override;
    RValue* GetOwnVarRef(int32_t id) override;

    static constexpr int32_t VAR_TARGET = 0;
    static constexpr int32_t VAR_GETTER = 1;
    static constexpr int32_t VAR_SETTER = 2;
    RValue m_propertyVariables[3];
};

// A new property object; a null target binds the calls to the `self` of each access.
BRObjectBase* PropertyObject_Create(BRObjectBase* target, PropertyFunction getter, PropertyFunction setter);

inline bool RValue_IsPropertyObject(const RValue* v) {
    return v->kind == VALUE_OBJECT && v->pObj && v->pObj->m_objectKind == OBJECT_KIND_PROPERTY;
}

// When destination holds a property object, calls its setter with (value, index as int64);
// otherwise a value assignment (nothing when destination and value are the same value).
void RValue_AssignWithAccessor(RValue* destination, const RValue* value, BRObjectBase* self, int32_t index);
// When source holds a property object, calls its getter with (index as int64) into out; otherwise
// copies source into out (old payload released, references taken).
void RValue_ReadAccessor(RValue* out, const RValue* source, BRObjectBase* self, int32_t index);
