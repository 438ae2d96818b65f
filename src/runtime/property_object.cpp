#include "runtime/property_object.h"

#include "runtime/array.h"
#include "runtime/collector.h"
#include "runtime/error_report.h"

namespace {

void InitPtr(RValue* v, void* p) {
    RValue_InitPtr(v, p);
    v->flags = 0;
}

// The variable's value, or null when the object does not have it.
RValue* PropertyVariable(BRObjectBase* property, int32_t id) {
    RValue* cell = property->GetOwnVarRef(id);
    return cell && cell->kind != VALUE_UNSET ? cell : nullptr;
}

void* PropertyPointer(BRObjectBase* property, int32_t id) {
    RValue* cell = PropertyVariable(property, id);
    return cell && cell->kind == VALUE_PTR ? cell->ptr : nullptr;
}

// Both scratch values of a call, released however the call ends.
struct CallValues {
    RValue values[2];
    CallValues() {
        RValue_InitUndefined(&values[0]);
        RValue_InitUndefined(&values[1]);
        values[0].flags = values[1].flags = 0;
    }
    ~CallValues() {
        RValue_ReleaseNoexcept(&values[0]);
        RValue_ReleaseNoexcept(&values[1]);
    }
};

}  // namespace

PropertyObject::PropertyObject(BRObjectBase* target, PropertyFunction getter, PropertyFunction setter)
    : BRObjectBase(0, VALUE_UNSET) {
    m_objectKind = OBJECT_KIND_PROPERTY;
    m_className = "Property";
    InitPtr(&m_propertyVariables[VAR_TARGET], target);
    InitPtr(&m_propertyVariables[VAR_GETTER], reinterpret_cast<void*>(getter));
    InitPtr(&m_propertyVariables[VAR_SETTER], reinterpret_cast<void*>(setter));
}

RValue* PropertyObject::GetVarRef(int32_t id) { return GetOwnVarRef(id); }
RValue* PropertyObject::GetOwnVarRef(int32_t id) {
    return id >= 0 && id < 3 ? &m_propertyVariables[id] : nullptr;
}

BRObjectBase* PropertyObject_Create(BRObjectBase* target, PropertyFunction getter, PropertyFunction setter) {
    auto* property = new PropertyObject(target, getter, setter);
    Collected_KeepAlive(property);
    return property;
}

void RValue_AssignWithAccessor(RValue* destination, const RValue* value, BRObjectBase* self, int32_t index) {
    if (!RValue_IsPropertyObject(destination)) {
        RValue_Assign(destination, value);
        return;
    }
    BRObjectBase* property = destination->pObj;
    RValue* targetCell = PropertyVariable(property, PropertyObject::VAR_TARGET);
    RValue* setterCell = PropertyVariable(property, PropertyObject::VAR_SETTER);
    if (!targetCell || !setterCell) return;
    auto setter = reinterpret_cast<PropertyFunction>(setterCell->kind == VALUE_PTR ? setterCell->ptr : nullptr);
    if (!setter) {
        ReportRuntimeError("Unable to set property");
        return;
    }
    auto* target = targetCell->kind == VALUE_PTR ? static_cast<BRObjectBase*>(targetCell->ptr) : nullptr;
    if (!target) target = self;
    if (!target) {
        ReportRuntimeError("Dynamically bound property called with NULL self");
        return;
    }
    // The setter may run script code that moves the storage destination and value live in: the new
    // value is copied out first and neither is touched after the call.
    CallValues arguments;
    RValue_CopyInit(&arguments.values[0], value);
    RValue_InitInt64(&arguments.values[1], index);
    ScopedRValue result;
    setter(result, target, target, 1, arguments.values);
}

void RValue_ReadAccessor(RValue* out, const RValue* source, BRObjectBase* self, int32_t index) {
    if (!RValue_IsPropertyObject(source)) {
        RValue_Assign(out, source);
        return;
    }
    // out may be source itself: everything needed from it is read before out is reset.
    BRObjectBase* property = source->pObj;
    auto getter = reinterpret_cast<PropertyFunction>(PropertyPointer(property, PropertyObject::VAR_GETTER));
    auto* target = static_cast<BRObjectBase*>(PropertyPointer(property, PropertyObject::VAR_TARGET));
    RValue_AssignUndefined(out);
    if (!getter) {
        ReportRuntimeError("Unable to get property");
        return;
    }
    if (!target) target = self;
    if (!target) {
        ReportRuntimeError("Dynamically bound property called with NULL self");
        return;
    }
    if (target->m_objectKind == OBJECT_KIND_PROTOTYPE) return;  // prototypes are not called
    CallValues arguments;
    RValue_InitInt64(&arguments.values[0], index);
    getter(*out, target, target, 1, arguments.values);
    switch (out->kind) {
    case VALUE_ARRAY:
        if (out->pArray) GC_WriteBarrier(GCContainerStack_Top(), RValueArray_Wrapper(out->pArray));
        break;
    case VALUE_OBJECT:
    case VALUE_ACCESSOR:
        if (out->pObj) GC_WriteBarrier(GCContainerStack_Top(), out->pObj);
        break;
    default:
        break;
    }
}
