#include "runtime/property_object.h"

#include "runtime/array.h"
#include "runtime/collector.h"
#include "runtime/error_report.h"
#include "runtime/object_table.h"

namespace {

constexpr int32_t VAR_TARGET = 0;
constexpr int32_t VAR_GETTER = 1;
constexpr int32_t VAR_SETTER = 2;

// The variable's value, or null when the object does not have it.
RValue* PropertyVariable(BRObjectBase* property, int32_t id) {
    RValue* cell = property->FindVar(id);
    return cell && cell->kind != VALUE_UNSET ? cell : nullptr;
}

void* PropertyPointer(BRObjectBase* property, int32_t id) {
    RValue* cell = PropertyVariable(property, id);
    return cell && cell->kind == VALUE_PTR ? cell->ptr : nullptr;
}

// Scratch values of a call, released however the call ends.
struct CallValues {
    RValue values[2];
    RValue* pointers[2] = {&values[0], &values[1]};
    CallValues() {
        for (RValue& v : values) {
            RValue_InitUndefined(&v);
            v.flags = 0;
        }
    }
    ~CallValues() {
        for (RValue& v : values) RValue_ReleaseNoexcept(&v);
    }
};

} // namespace

BRObjectBase* PropertyObject_Create(BRObjectBase* target, CompiledScriptFunction getter,
                                    CompiledScriptFunction setter) {
    BRObjectBase* property = BRObjectBase_Alloc(3, VALUE_UNSET, OBJECT_KIND_PROPERTY);
    property->m_className = "Property";
    property->AddPtr(VAR_TARGET, target, 0);
    property->AddPtr(VAR_GETTER, reinterpret_cast<void*>(getter), 0);
    property->AddPtr(VAR_SETTER, reinterpret_cast<void*>(setter), 0);
    if (target) GC_WriteBarrier(property, target);
    return property;
}

void RValue_AssignWithAccessor(RValue* destination, const RValue* value, BRObjectBase* self, int32_t index) {
    if (!RValue_IsPropertyObject(destination)) {
        RValue_Assign(destination, value);
        return;
    }
    BRObjectBase* property = destination->pObj;
    RValue* targetCell = PropertyVariable(property, VAR_TARGET);
    RValue* setterCell = PropertyVariable(property, VAR_SETTER);
    if (!targetCell || !setterCell) return;
    auto setter =
        reinterpret_cast<CompiledScriptFunction>(setterCell->kind == VALUE_PTR ? setterCell->ptr : nullptr);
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
    setter(target, target, result, 1, arguments.pointers);
}

void RValue_ReadAccessor(RValue* out, const RValue* source, BRObjectBase* self, int32_t index) {
    if (!RValue_IsPropertyObject(source)) {
        RValue_Assign(out, source);
        return;
    }
    // out may be source itself: everything needed from it is read before out is reset.
    BRObjectBase* property = source->pObj;
    auto getter = reinterpret_cast<CompiledScriptFunction>(PropertyPointer(property, VAR_GETTER));
    auto* target = static_cast<BRObjectBase*>(PropertyPointer(property, VAR_TARGET));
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
    if (target->m_objectKind == OBJECT_KIND_PROTOTYPE) return; // prototypes are not called
    CallValues arguments;
    RValue_InitInt64(&arguments.values[0], index);
    getter(target, target, *out, 1, arguments.pointers);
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
