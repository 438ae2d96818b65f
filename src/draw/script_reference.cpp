#include "draw/script_reference.h"

#include "runtime/error_report.h"
#include "runtime/object_base.h"
#include "runtime/ref_type.h"
#include "runtime/value.h"

void CheckScriptReference(const RValue* value, const char* builtinName) {
    switch (value->kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
        return;
    case VALUE_OBJECT:
        if (value->pObj && value->pObj->m_objectKind == OBJECT_KIND_SCRIPTREF) return;
        break;
    case VALUE_REF:
        if (RValue_RefType(*value) == REFTYPE_SCRIPT) return;
        break;
    default:
        break;
    }
    ReportRuntimeError("%s :: invalid script reference", builtinName);
}

bool Value_IsFXStruct(const RValue* value) {
    return (value->kind & KIND_MASK) == VALUE_OBJECT && value->pObj &&
           value->pObj->m_objectKind == OBJECT_KIND_EFFECT_INSTANCE;
}
