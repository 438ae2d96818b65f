#include "builtins/script_builtins.h"

#include "runtime/calls.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/method.h"
#include "runtime/script_ref.h"
#include "runtime/scripts/script.h"

void F_ScriptExecute(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args) {
    if (argc < 1) {
        ReportRuntimeError("Trying to execute non-existing script.");
        return;
    }
    int32_t id;
    if (CScriptRef* method = RValue_AsMethod(&args[0])) {
        id = Method_GetFunctionIndex(method);
    } else if ((args[0].kind & KIND_MASK) == VALUE_REF) {
        id = RValue_RefIndex(args[0]);
    } else {
        id = RValue_ToInt32(&args[0]);
    }
    struct AllowConstructor {
        int32_t saved = PendingNewCount;
        AllowConstructor() { PendingNewCount = 1; }
        ~AllowConstructor() { PendingNewCount = saved; }
    } allow;
    const int32_t count = argc - 1;
    RValue* rest = count > 0 ? &args[1] : nullptr;
    if (id >= 0 && id < Function_Count()) {
        const BuiltinFunctionRecord* record = Function_Record(id);
        CurrentBuiltinScope current(record);
        record->function(result, self, other, count, rest);
        return;
    }
    if (id < 100000 || !Script_Data(id - 100000)) {
        ReportRuntimeError("Trying to execute non-existing script.");
        return;
    }
    ScopedRValue temporary;
    Script_Perform(id, self, other, count, temporary, rest);
    RValue_Release(&result);
    result = temporary;
    RValue_InitUndefined(&temporary);
}
