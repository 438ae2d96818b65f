#include "world/event/perform_event.h"

#include "runtime/code_entry.h"
#include "runtime/error_report.h"
#include "runtime/script_exception.h"
#include "world/event/event.h"
#include "world/event/event_context.h"
#include "world/instance.h"
#include "world/object_type.h"
#include "world/room.h"
#include "world/room_change_code.h"
#include "world/variable_builtin.h"

int32_t g_PerformEventDepth = 0;

namespace {

// The depth and the event context of one dispatch, restored however the event ends (an exception
// unwinding through the dispatch restores them too).
class DispatchScope {
public:
    DispatchScope(int32_t type, int32_t subtype, int32_t owner)
        : type_(g_EventType), number_(g_EventNumber), object_(g_EventObject),
          relative_(g_CurrentActionRelative) {
        g_EventType = type;
        g_EventNumber = subtype;
        g_EventObject = owner;
        g_CurrentActionRelative = false;
    }
    ~DispatchScope() {
        g_EventType = type_;
        g_EventNumber = number_;
        g_EventObject = object_;
        g_CurrentActionRelative = relative_;
        --g_PerformEventDepth;
    }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

private:
    int32_t type_, number_, object_;
    bool relative_;
};

// During a pending room change only these kinds reach instances that live on.
bool PassesRoomChange(int32_t type) {
    return type == EVENT_CREATE || type == EVENT_DESTROY || type == EVENT_ALARM || type == EVENT_OTHER ||
           type == EVENT_PRECREATE;
}

// The depth limit, the context and the run of an event found; `compiled` is its entry's
// Code_CompiledEvent when the caller has it at hand (null: the event runs its entry itself).
void DispatchFound(BRObjectBase* self, BRObjectBase* other, const CEvent* event, CodeEventFunction compiled,
                   int32_t type, int32_t subtype) {
    if (++g_PerformEventDepth > PERFORM_EVENT_MAX_DEPTH) [[unlikely]] {
        --g_PerformEventDepth;
        ReportRuntimeError(
            "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting");
        return;
    }
    DispatchScope scope(type, subtype, event->m_owner);
    if (compiled)
        Code_ExecuteCompiledEvent(compiled, self, other);
    else
        event->Execute(self, other);
}

// Steps shared by PerformEvent and PerformEventDirect: the object and event lookup, the depth
// limit, the context and the run.
void Dispatch(BRObjectBase* self, BRObjectBase* other, int32_t objectIndex, int32_t type, int32_t subtype) {
    const CObjectType* object = Object_FindByIndex(objectIndex);
    if (!object) return;
    const CEvent* event = object->GetEvent(type, subtype);
    if (!event) return;
    DispatchFound(self, other, event, nullptr, type, subtype);
}

// PerformEvent's refusals: false when the event may not run.
bool Admitted(BRObjectBase* self, int32_t type, bool always) {
    if (!self || self->m_objectKind != OBJECT_KIND_INSTANCE) {
        ReportRuntimeError("Attempt to dispatch event on non-instance object");
        return false;
    }
    if (!CurrentRoom) return false;
    auto* instance = static_cast<CInstance*>(self);
    if (type == EVENT_CLEANUP) {
        if (g_ErrorOccurred || !(instance->m_Instflags & INSTFLAG_CREATE_STARTED)) return false;
    } else if (!always && !(instance->m_Instflags & INSTFLAG_UI_LAYER) &&
               g_RoomChangeCode != ROOM_CHANGE_NONE) {
        // The instance dies with the room: nothing more reaches it.
        if (!(instance->m_Instflags & INSTFLAG_PERSISTENT) && !CurrentRoom->m_persistent) return false;
        if (!PassesRoomChange(type)) return false;
    }
    return true;
}

} // namespace

int32_t PerformEvent_Depth() {
    return g_PerformEventDepth;
}

bool PerformEvent(BRObjectBase* self, BRObjectBase* other, int32_t objectIndex, int32_t type, int32_t subtype,
                  bool always) {
    if (!Admitted(self, type, always)) return false;
    Dispatch(self, other, objectIndex, type, subtype);
    return true;
}

EventPassContext::EventPassContext(int32_t type, int32_t subtype)
    : type_(g_EventType), number_(g_EventNumber), object_(g_EventObject), depth_(g_PerformEventDepth),
      relative_(g_CurrentActionRelative) {
    g_EventType = type;
    g_EventNumber = subtype;
}

EventPassContext::~EventPassContext() {
    g_EventType = type_;
    g_EventNumber = number_;
    g_EventObject = object_;
    g_CurrentActionRelative = relative_;
    g_PerformEventDepth = depth_;
}

bool PerformEventGuardedFound(CInstance* self, const CEvent* event, CodeEventFunction compiled,
                              int32_t type) {
    try {
        if (!Admitted(self, type, false)) return false;
        const int32_t depth = g_PerformEventDepth;
        if (depth >= PERFORM_EVENT_MAX_DEPTH) [[unlikely]] {
            ReportRuntimeError("PerformEvent recursion depth failure - check for infinite loops, check "
                               "objects for parenting");
            return true;
        }
        // The pass's context restores the depth and the rest if the event does not return.
        g_PerformEventDepth = depth + 1;
        g_EventObject = event->m_owner;
        g_CurrentActionRelative = false;
        if (compiled)
            Code_ExecuteCompiledEvent(compiled, self, self);
        else
            event->Execute(self, self);
        g_PerformEventDepth = depth;
        return true;
    } catch (const BRTXLException& exception) {
        ExceptionUnhandled_Fatal(exception);
    }
}

bool PerformEventGuarded(BRObjectBase* self, BRObjectBase* other, int32_t type, int32_t subtype) {
    if (!self) return false;
    try {
        const int32_t index =
            self->m_objectKind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self)->i_objectindex : -1;
        return PerformEvent(self, other, index, type, subtype, false);
    } catch (const BRTXLException& exception) {
        ExceptionUnhandled_Fatal(exception);
    }
}

void PerformEventDirect(BRObjectBase* self, BRObjectBase* other, int32_t objectIndex, int32_t type,
                        int32_t subtype) {
    Dispatch(self, other, objectIndex, type, subtype);
}

void PerformEventAll(int32_t type, int32_t subtype) {
    if (g_RoomChangeCode != ROOM_CHANGE_NONE || !CurrentRoom) return;
    for (CInstance* instance = CurrentRoom->m_active.first; instance;) {
        if (!(instance->m_Instflags & INSTFLAG_EVENT_EXCLUDED))
            PerformEvent(instance, instance, instance->i_objectindex, type, subtype, false);
        // Read after the event: an instance it created is appended and gets the event too.
        instance = instance->m_pNext;
    }
}
