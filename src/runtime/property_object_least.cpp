#include "runtime/property_object_least.h"

#include "runtime/collector.h"
#include "runtime/error_report.h"
#include "runtime/object_base.h"
#include "runtime/object_table.h"
#include "runtime/variable_map.h"

namespace {

struct PropertyParts {
    BRObjectBase* target;
    CompiledScriptFunction getter;
    CompiledScriptFunction setter;
    bool complete;  // target and setter variables exist
};

PropertyParts PartsOf(BRObjectBase* property) {
    RValue* target = property->FindVar(0);
    RValue* getter = property->FindVar(1);
    RValue* setter = property->FindVar(2);
    return PropertyParts{target ? static_cast<BRObjectBase*>(target->ptr) : nullptr,
                         getter ? reinterpret_cast<CompiledScriptFunction>(getter->ptr) : nullptr,
                         setter ? reinterpret_cast<CompiledScriptFunction>(setter->ptr) : nullptr,
                         target != nullptr && setter != nullptr};
}

}  // namespace

BRObjectBase* PropertyObject_Create(BRObjectBase* target, CompiledScriptFunction getter, CompiledScriptFunction setter) {
    BRObjectBase* property = BRObjectBase_Alloc(3, VALUE_UNSET, OBJECT_KIND_PROPERTY);
    property->m_className = "Property";
    property->AddPtr(0, target, 0);
    property->AddPtr(1, reinterpret_cast<void*>(getter), 0);
    property->AddPtr(2, reinterpret_cast<void*>(setter), 0);
    if (target) GC_WriteBarrier(property, target);
    return property;
}

void RValue_ReadAccessor(RValue* out, const RValue* source, BRObjectBase* self, int32_t index) {
    if (!RValue_IsPropertyObject(source)) {
        RValue_Assign(out, source);
        return;
    }
    PropertyParts parts = PartsOf(source->pObj);
    if (!parts.getter) ReportRuntimeError("Unable to get property");
    BRObjectBase* target = parts.target ? parts.target : self;
    if (!target) ReportRuntimeError("Dynamically bound property called with NULL self");
    if (target->m_objectKind == OBJECT_KIND_PROTOTYPE) return;
    ScopedRValue argument;
    RValue_InitInt64(&argument, index);
    RValue* arguments[1] = {&argument};
    RValue_AssignUndefined(out);
    parts.getter(target, target, *out, 1, arguments);
}

void RValue_AssignWithAccessor(RValue* destination, const RValue* value, BRObjectBase* self, int32_t index) {
    if (!RValue_IsPropertyObject(destination)) {
        RValue_Assign(destination, value);
        return;
    }
    PropertyParts parts = PartsOf(destination->pObj);
    if (!parts.complete) return;
    if (!parts.setter) ReportRuntimeError("Unable to set property");
    BRObjectBase* target = parts.target ? parts.target : self;
    if (!target) ReportRuntimeError("Dynamically bound property called with NULL self");
    ScopedRValue scratch;
    ScopedRValue arguments[2];
    RValue_Assign(&arguments[0], value);
    RValue_InitInt64(&arguments[1], index);
    RValue* pointers[2] = {&arguments[0], &arguments[1]};
    parts.setter(target, target, scratch, 1, pointers);
}
