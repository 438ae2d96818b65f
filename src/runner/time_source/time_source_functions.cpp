#include "runner/time_source/time_source_functions.h"

#include <cmath>
#include <limits>
#include <new>

#include "base/console.h"
#include "runner/time_source/time_source.h"
#include "runner/time_source/time_source_tree.h"
#include "runtime/arguments.h"
#include "runtime/array.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/ref_type.h"

namespace {

constexpr int32_t kMaxArguments = 7;

// The arguments with the missing ones undefined: built-ins of variable count read what they were
// not given as undefined (the values are only looked at, never released).
struct PaddedArguments {
    RValue values[kMaxArguments];
    PaddedArguments(int32_t argc, const RValue* args) {
        for (int32_t i = 0; i < kMaxArguments; ++i) {
            if (i < argc)
                values[i] = args[i];
            else
                RValue_InitUndefined(&values[i]);
        }
    }
};

void NotFound(int32_t id) {
    g_pDebugConsole->Output("Error: Index %d does not correspond to an existing time source\n", id);
}

bool IsRoot(const CTimeSource* source) {
    return source->Index() == TIME_SOURCE_GLOBAL || source->Index() == TIME_SOURCE_GAME;
}

// The registered source of argument i, or null after the not-found message.
CTimeSource* SourceArg(RValue* args, int i) {
    const int32_t id = Arg_GetRefChecked(args, i, REFTYPE_TIME_SOURCE, nullptr);
    CTimeSource* source = TimeSource_Find(id);
    if (!source) NotFound(id);
    return source;
}

void SourceResult(RValue& result, int32_t id) {
    RValue_Release(&result);
    RValue_InitRefValue(&result, REFTYPE_TIME_SOURCE, id);
}

// A getter's number; -1 reads as undefined.
void GetterResult(RValue& result, double value) {
    if (value == -1)
        RValue_AssignUndefined(&result);
    else
        RValue_AssignReal(&result, value);
}

// The settings after the callback: arguments, repetitions and expiry type as given, else none, 1, 1.
struct Settings {
    const RValue* arguments = nullptr;
    int64_t repetitions = 1;
    int32_t expiryType = 1;
};
Settings OptionalSettings(int32_t argc, RValue* args, int first) {
    Settings s;
    if (argc > first) s.arguments = &args[first];
    if (argc > first + 1) s.repetitions = Arg_GetInt64(args, first + 1);
    if (argc > first + 2) s.expiryType = Arg_GetInt32(args, first + 2);
    return s;
}

// Appends a new source to the parent and configures it; a refused configuration takes it away
// again (when it raises, the error passes on) -> the source, or null.
template <typename Make>
CConfigurableTimeSource* MakeSource(CTimeSource* parent, const Make& make, double period, int32_t units,
                                    const RValue& callback, const Settings& s) {
    CConfigurableTimeSource* source = make();
    if (!source) {
        g_pDebugConsole->Output("Error: Failed to create the time source\n");
        return nullptr;
    }
    parent->AddChild(source);
    bool configured = false;
    try {
        configured = source->Configure(period, units, callback, s.arguments, s.repetitions, s.expiryType);
    } catch (...) {
        parent->RemoveChild(source);
        throw;
    }
    if (!configured) {
        parent->RemoveChild(source);
        return nullptr;
    }
    return source;
}

void F_TimeSourceCreate(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 4 || argc > kMaxArguments) {
        ReportRuntimeError("time_source_create: 4-7 arguments are required");
        RValue_AssignReal(&result, -1);
        return;
    }
    CTimeSource* parent = SourceArg(args, 0);
    if (!parent) {
        SourceResult(result, -1);
        return;
    }
    const double period = Arg_GetReal(args, 1);
    const int32_t units = Arg_GetInt32(args, 2);
    const Settings settings = OptionalSettings(argc, args, 4);
    CConfigurableTimeSource* source = MakeSource(
        parent,
        [parent] {
            return new (std::nothrow)
                CConfigurableTimeSource(TIME_SOURCE_CONFIGURABLE, TimeSource_NextId(), parent);
        },
        period, units, args[3], settings);
    if (source) TimeSource_Register(source);
    SourceResult(result, source ? source->Index() : -1);
}

void Unregister(CTimeSource* source) {
    TimeSource_Unregister(source->Index());
    for (CTimeSource* child : source->Children()) Unregister(child);
}

void F_TimeSourceDestroy(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    CTimeSource* source = SourceArg(args, 0);
    if (!source) return;
    const bool withChildren = argc > 1 && Arg_GetBool(args, 1);
    if (!withChildren) {
        if (IsRoot(source)) {
            g_pDebugConsole->Output("Error: Cannot destroy a built-in time source\n");
            return;
        }
        if (!source->Children().empty()) {
            g_pDebugConsole->Output(
                "Error: Cannot destroy the time source (index %d) until its children have been destroyed\n",
                source->Index());
            return;
        }
        TimeSource_Unregister(source->Index());
        CConfigurableTimeSource* configurable = TimeSource_AsConfigurable(source);
        if (configurable && configurable->m_executing)
            configurable->MarkForDestroy(false);
        else
            source->GetParent()->RemoveChild(source);
        return;
    }
    // The roots stay registered; a root, its own parent, loses its children and stays.
    Unregister(source);
    if (source->FindExecuting())
        source->MarkForDestroy(true);
    else
        source->GetParent()->RemoveChild(source);
}

void F_TimeSourceStart(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    CTimeSource* source = SourceArg(args, 0);
    if (!source) return;
    if (!source->IsStateful()) {
        g_pDebugConsole->Output("Error: Cannot change the state of a stateless built-in time source\n");
        return;
    }
    source->Start();
}

void F_TimeSourceStop(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    CTimeSource* source = SourceArg(args, 0);
    if (!source) return;
    if (IsRoot(source)) {
        g_pDebugConsole->Output("Error: Cannot stop a built-in time source\n");
        return;
    }
    TimeSource_Stop(source);
}

void F_TimeSourcePause(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    CTimeSource* source = SourceArg(args, 0);
    if (!source) return;
    if (!source->IsStateful()) {
        g_pDebugConsole->Output("Error: Cannot change the state of a stateless built-in time source\n");
        return;
    }
    TimeSource_Pause(source);
}

void F_TimeSourceResume(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    CTimeSource* source = SourceArg(args, 0);
    if (!source) return;
    if (!source->IsStateful()) {
        g_pDebugConsole->Output("Error: Cannot change the state of a stateless built-in time source\n");
        return;
    }
    TimeSource_Resume(source);
}

void F_TimeSourceReset(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    CTimeSource* source = SourceArg(args, 0);
    if (!source) return;
    CConfigurableTimeSource* configurable = TimeSource_AsConfigurable(source);
    if (!configurable) {
        g_pDebugConsole->Output("Error: Cannot reset a built-in time source\n");
        return;
    }
    configurable->Reset();
}

void F_TimeSourceReconfigure(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 4 || argc > kMaxArguments) {
        ReportRuntimeError("time_source_reconfigure: 4-7 arguments are required");
        return;
    }
    CTimeSource* source = SourceArg(args, 0);
    if (!source) return;
    CConfigurableTimeSource* configurable = TimeSource_AsConfigurable(source);
    if (!configurable) {
        g_pDebugConsole->Output("Error: Cannot reset a built-in time source\n");
        return;
    }
    const double period = Arg_GetReal(args, 1);
    const int32_t units = Arg_GetInt32(args, 2);
    const Settings s = OptionalSettings(argc, args, 4);
    configurable->Configure(period, units, args[3], s.arguments, s.repetitions, s.expiryType);
}

// The configurable source of a getter's argument, or null (a root, or not found).
CConfigurableTimeSource* GetterSource(RValue* args) {
    CTimeSource* source = SourceArg(args, 0);
    return source ? TimeSource_AsConfigurable(source) : nullptr;
}

// A period or elapsed time in the source's units: seconds for microseconds.
double InUnits(const CConfigurableTimeSource* source, int64_t amount) {
    return source->m_units == TIME_SOURCE_SECONDS ? static_cast<double>(amount) / 1e6
                                                  : static_cast<double>(amount);
}

void F_TimeSourceGetPeriod(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    const CConfigurableTimeSource* s = GetterSource(args);
    GetterResult(result, s ? InUnits(s, s->m_period) : -1);
}

void F_TimeSourceGetRepsCompleted(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    const CConfigurableTimeSource* s = GetterSource(args);
    GetterResult(result, s ? static_cast<double>(s->m_repetitionsCompleted) : -1);
}

void F_TimeSourceGetRepsRemaining(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    const CConfigurableTimeSource* s = GetterSource(args);
    GetterResult(result, s ? static_cast<double>(s->m_repetitionsRemaining) : -1);
}

void F_TimeSourceGetTimeRemaining(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    const CConfigurableTimeSource* s = GetterSource(args);
    GetterResult(result, s ? InUnits(s, s->m_period > s->m_elapsed ? s->m_period - s->m_elapsed : 0) : -1);
}

void F_TimeSourceGetUnits(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    const CConfigurableTimeSource* s = GetterSource(args);
    GetterResult(result, s ? s->m_units : -1);
}

void F_TimeSourceGetState(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    CTimeSource* source = SourceArg(args, 0);
    double state = -1;
    if (source && (source->IsConfigurable() || source->Index() == TIME_SOURCE_GAME))
        state = static_cast<CStatefulTimeSource*>(source)->m_state;
    GetterResult(result, state);
}

void F_TimeSourceGetParent(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    CConfigurableTimeSource* s = GetterSource(args);
    GetterResult(result, s ? s->GetParent()->Index() : -1);
}

void F_TimeSourceGetChildren(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    const CTimeSource* source = SourceArg(args, 0);
    if (!source) return;
    const std::vector<CTimeSource*>& children = source->Children();
    RValue_Release(&result);
    result.flags = 0;
    result.kind = VALUE_ARRAY;
    result.pArray = Array_Create();
    Array_SetLength(result.pArray, static_cast<int32_t>(children.size()));
    for (size_t i = 0; i < children.size(); ++i)
        RValue_InitReal(&result.pArray->items[i], children[i]->Index());
}

void F_TimeSourceExists(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    const int32_t id = Arg_GetRefChecked(args, 0, REFTYPE_TIME_SOURCE, nullptr);
    RValue_AssignBool(&result, TimeSource_Find(id) != nullptr);
}

void F_CallLater(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    PaddedArguments padded(argc, args);
    RValue* a = padded.values;
    CTimeSource* hidden = TimeSource_HiddenRoot();
    if (!hidden) {
        g_pDebugConsole->Output("Error: Failed to find the self-destructing time source parent\n");
        SourceResult(result, -1);
        return;
    }
    const double period = Arg_GetReal(a, 0);
    const int32_t units = Arg_GetInt32(a, 1);
    Settings settings;
    settings.repetitions = argc > 3 && Arg_GetBool(a, 3) ? -1 : 1;
    CConfigurableTimeSource* source = MakeSource(
        hidden,
        [hidden] { return new (std::nothrow) CSelfDestructingTimeSource(TimeSource_NextId(), hidden); },
        period, units, a[2], settings);
    if (source) source->Start();
    SourceResult(result, source ? source->Index() : -1);
}

void F_CallCancel(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    TimeSource_DestroySelfDestructing(Arg_GetRefChecked(args, 0, REFTYPE_TIME_SOURCE, nullptr));
}

double SixtyOver(double value) {
    return value > 0 ? 60 / value : std::numeric_limits<double>::infinity();
}

void F_TimeBpmToSeconds(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    RValue_AssignReal(&result, SixtyOver(Arg_GetReal(args, 0)));
}

void F_TimeSecondsToBpm(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    RValue_AssignReal(&result, SixtyOver(Arg_GetReal(args, 0)));
}

} // namespace

void TimeSourceFunctions_Register() {
    Function_Add("time_source_create", F_TimeSourceCreate, -1, true);
    Function_Add("time_source_destroy", F_TimeSourceDestroy, -1, true);
    Function_Add("time_source_start", F_TimeSourceStart, 1, true);
    Function_Add("time_source_stop", F_TimeSourceStop, 1, true);
    Function_Add("time_source_pause", F_TimeSourcePause, 1, true);
    Function_Add("time_source_resume", F_TimeSourceResume, 1, true);
    Function_Add("time_source_reset", F_TimeSourceReset, 1, true);
    Function_Add("time_source_reconfigure", F_TimeSourceReconfigure, -1, true);
    Function_Add("time_source_get_period", F_TimeSourceGetPeriod, 1, true);
    Function_Add("time_source_get_reps_completed", F_TimeSourceGetRepsCompleted, 1, true);
    Function_Add("time_source_get_reps_remaining", F_TimeSourceGetRepsRemaining, 1, true);
    Function_Add("time_source_get_time_remaining", F_TimeSourceGetTimeRemaining, 1, true);
    Function_Add("time_source_get_units", F_TimeSourceGetUnits, 1, true);
    Function_Add("time_source_get_state", F_TimeSourceGetState, 1, true);
    Function_Add("time_source_get_parent", F_TimeSourceGetParent, 1, true);
    Function_Add("time_source_get_children", F_TimeSourceGetChildren, 1, true);
    Function_Add("time_source_exists", F_TimeSourceExists, 1, true);
    Function_Add("call_later", F_CallLater, -1, true);
    Function_Add("call_cancel", F_CallCancel, 1, true);
    Function_Add("time_bpm_to_seconds", F_TimeBpmToSeconds, 1, true);
    Function_Add("time_seconds_to_bpm", F_TimeSecondsToBpm, 1, true);
}
