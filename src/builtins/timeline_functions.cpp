// Timeline arguments are read as timeline references against the table's size: strictly (an index
// outside the table raises the invalid-reference error; empty slots pass and meet each built-in's
// own test), leniently (no range error) or silently (no error at all).
#include "builtins/timeline_functions.h"

#include "runtime/arguments.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/method.h"
#include "runtime/ref_type.h"
#include "runtime/script_ref.h"
#include "runtime/value.h"

namespace {

// No table yet: no slot exists.
// clang-format off
TimelineTableHooks g_Table = {
    [] { return 0; },
    [](int32_t) { return false; },
    [](int32_t) { return "<undefined>"; },
    [] { return -1; },
    [](int32_t) { return false; },
    [](int32_t) {},
    [](int32_t) { return -1; },
    [](int32_t) { return -1; },
    [](int32_t, int32_t, int32_t) {},
    [](int32_t, int32_t) {},
};
// clang-format on

enum class Reading { Strict, Lenient, Silent };

int32_t TimelineArg(RValue* args, Reading reading) {
    return Arg_GetRefIndex(args, 0, REFTYPE_TIMELINE, g_Table.number(),
                           static_cast<const void* const*>(nullptr), reading != Reading::Strict,
                           reading == Reading::Silent);
}

void Number(RValue& result, double value) {
    RValue_Release(&result);
    RValue_InitReal(&result, value);
}

void F_TimelineExists(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    Number(result, g_Table.exists(TimelineArg(args, Reading::Silent)) ? 1 : 0);
}

void F_TimelineGetName(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    const char* name = g_Table.name(TimelineArg(args, Reading::Lenient));
    RValue_Release(&result);
    RValue_SetString(&result, name);
}

void F_TimelineAdd(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    const int32_t index = g_Table.add();
    RValue_Release(&result);
    RValue_InitRefValue(&result, REFTYPE_TIMELINE, index);
}

void F_TimelineDelete(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    if (!g_Table.remove(TimelineArg(args, Reading::Strict))) {
        ReportRuntimeError("Trying to delete non-existing timeline.");
        return;
    }
    Number(result, 1);
}

void F_TimelineMomentClear(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    const int32_t index = TimelineArg(args, Reading::Strict);
    g_Table.clearMoment(index, Arg_GetInt32(args, 1));
}

void F_TimelineClear(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    g_Table.clear(TimelineArg(args, Reading::Strict));
}

void F_TimelineMomentAddScript(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    const int32_t index = TimelineArg(args, Reading::Strict);
    const int32_t time = Arg_GetInt32(args, 1);
    // A method names its function; anything else is the function id itself.
    const CScriptRef* method = RValue_AsMethod(&args[2]);
    const int32_t script = method ? Method_GetFunctionIndex(method) : Arg_GetInt32(args, 2);
    g_Table.addScript(index, time, script);
}

void F_TimelineSize(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    Number(result, g_Table.momentCount(TimelineArg(args, Reading::Strict)));
}

void F_TimelineMaxMoment(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    Number(result, g_Table.lastTime(TimelineArg(args, Reading::Strict)));
}

} // namespace

void TimelineTable_SetHooks(const TimelineTableHooks& hooks) {
    g_Table = hooks;
}

void TimelineFunctions_Register() {
    Function_Add("timeline_exists", F_TimelineExists, 1, true);
    Function_Add("timeline_get_name", F_TimelineGetName, 1, true);
    Function_Add("timeline_add", F_TimelineAdd, 0, true);
    Function_Add("timeline_delete", F_TimelineDelete, 1, true);
    Function_Add("timeline_moment_clear", F_TimelineMomentClear, 2, true);
    Function_Add("timeline_clear", F_TimelineClear, 1, true);
    Function_Add("timeline_moment_add_script", F_TimelineMomentAddScript, 3, true);
    Function_Add("timeline_size", F_TimelineSize, 1, true);
    Function_Add("timeline_max_moment", F_TimelineMaxMoment, 1, true);
}
