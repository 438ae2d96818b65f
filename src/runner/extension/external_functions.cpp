// LEAST(runner/extension): the DLL interface is not built yet, so each external-call built-in
// reports that it is not available instead of defining, calling or freeing anything.
#include "runner/extension/external_functions.h"

#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/value.h"

namespace {

void F_ExternalDefine(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    ReportRuntimeError("external_define: external DLL calls are not available in this build");
}
void F_ExternalCall(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    ReportRuntimeError("external_call: external DLL calls are not available in this build");
}
void F_ExternalFree(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    ReportRuntimeError("external_free: external DLL calls are not available in this build");
}

} // namespace

void ExternalFunctions_Register() {
    Function_Add("external_define", F_ExternalDefine, -1, true);
    Function_Add("external_call", F_ExternalCall, -1, true);
    Function_Add("external_free", F_ExternalFree, 1, true);
}
