#include "draw/script_reference.h"

#include "runtime/error_report.h"
#include "runtime/object_base.h"
#include "runtime/ref_type.h"
#include "runtime/value.h"

bool Value_IsScriptReference(const RValue* value) {
    switch (value->kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
        return true;
    case VALUE_OBJECT:
        return value->pObj && value->pObj->m_objectKind == OBJECT_KIND_SCRIPTREF;
    case VALUE_REF:
        return RValue_RefType(*value) == REFTYPE_SCRIPT;
    default:
        return false;
    }
}

void CheckScriptReference(const RValue* value, const char* builtinName) {
    if (!Value_IsScriptReference(value)) ReportRuntimeError("%s :: invalid script reference", builtinName);
}

bool Value_IsFXStruct(const RValue* value) {
    return (value->kind & KIND_MASK) == VALUE_OBJECT && value->pObj &&
           value->pObj->m_objectKind == OBJECT_KIND_EFFECT_INSTANCE;
}
