#include "builtins/type_builtins.h"

#include <cstring>

#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/global_object.h"
#include "runtime/object_base.h"

void F_Typeof(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1 || (args[0].kind & KIND_MASK) == VALUE_UNSET) {
        ReportRuntimeError("typeof : argument is unset");
        return;
    }
    RValue_SetString(&result, RValue_KindName(&args[0]));
}

void F_Instanceof(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc != 1) {
        ReportRuntimeError("too many arguments to instanceof");
        return;
    }
    RValue_AssignUndefined(&result);
    if ((args[0].kind & KIND_MASK) != VALUE_OBJECT || !args[0].pObj) return;
    BRObjectBase* object = args[0].pObj;
    switch (object->m_objectKind) {
    case OBJECT_KIND_INSTANCE:
        RValue_SetString(&result, "instance");
        return;
    case OBJECT_KIND_ACCESSOR:
        RValue_SetString(&result, "accessor");
        return;
    case OBJECT_KIND_SCRIPTREF:
        RValue_SetString(&result, "function");
        return;
    case OBJECT_KIND_WEAKREF:
        RValue_SetString(&result, "weakref");
        return;
    case OBJECT_KIND_STRUCT:
        break;
    default:
        return;
    }
    const char* name = object->m_prototype ? object->m_prototype->m_className : object->m_className;
    if (!name) {
        RValue_SetString(&result, object == g_pGlobal ? "global" : "<unknown>");
        return;
    }
    if (strncmp(name, "txl_Script_", 11) == 0) name += 11;
    RValue_SetString(&result, strncmp(name, "___struct___", 12) == 0 ? "struct" : name);
}
