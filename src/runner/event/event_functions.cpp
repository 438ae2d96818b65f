#include "runner/event/event_functions.h"

#include "io/async_requests.h"
#include "runtime/arguments.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/value.h"
#include "world/event/event.h"
#include "world/event/event_context.h"
#include "world/event/perform_event.h"
#include "world/object_type.h"

namespace {

// User events 0 to 15 are the Other events 10 to 25.
constexpr int32_t kFirstUserEvent = 10;

void F_EventInherited(RValue&, BRObjectBase* self, BRObjectBase* other, int32_t, RValue*) {
    EventInherited(self, other);
}

void F_EventPerform(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t, RValue* args) {
    const bool ran = EventPerform(self, other, Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
    RValue_AssignBool(&result, ran);
}

void F_EventPerformAsync(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    const int32_t event = Arg_GetInt32(args, 0);
    PostAsyncEvent(Arg_GetInt32(args, 1), event);
}

void F_EventUser(RValue&, BRObjectBase* self, BRObjectBase* other, int32_t, RValue* args) {
    PerformEventGuarded(self, other, EVENT_OTHER, Arg_GetInt32(args, 0) + kFirstUserEvent);
}

void F_EventPerformObject(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t, RValue* args) {
    const int32_t object = Arg_GetInt32(args, 0);
    const bool ran = PerformEvent(self, other, object, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), false);
    RValue_AssignBool(&result, ran);
}

} // namespace

void EventInherited(BRObjectBase* self, BRObjectBase* other) {
    CObjectType* defining = Object_Exists(g_EventObject) ? Object_FindByIndex(g_EventObject) : nullptr;
    if (!defining) {
        ReportRuntimeError("Attempt to dispatch event on non-instance object");
        return;
    }
    // A parent of -1 names no object type: nothing runs.
    PerformEvent(self, other, defining->m_parentIndex, g_EventType, g_EventNumber, false);
}

bool EventPerform(BRObjectBase* self, BRObjectBase* other, int32_t type, int32_t number) {
    return PerformEventGuarded(self, other, type, number);
}

void EventFunctions_Register() {
    Function_Add("event_inherited", F_EventInherited, 0, true);
    Function_Add("event_perform", F_EventPerform, 2, true);
    Function_Add("event_perform_async", F_EventPerformAsync, 2, true);
    Function_Add("event_user", F_EventUser, 1, true);
    Function_Add("event_perform_object", F_EventPerformObject, 3, true);
}
