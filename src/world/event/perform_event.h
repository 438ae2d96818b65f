// Event dispatch: running one event of an object type on an instance, and the three ways of
// sending an event to many instances (the event pass of event_pass.h, PerformEventAll over the
// room's active list, and PerformEventDirect for the asynchronous delivery).
//
// One depth counter and one event context (event_type, event_number, event_object and
// argument_relative) serve every dispatch. Each dispatch saves the context and restores it, and
// lowers the depth again, however its event ends: also when a script exception leaves the event,
// so a caught exception never leaves the depth raised or the context of the event it left.
#pragma once

#include <cstdint>

#include "runtime/code_entry.h"

class BRObjectBase;
class CEvent;
class CInstance;

// Nested dispatches allowed: the 33rd fails.
constexpr int32_t PERFORM_EVENT_MAX_DEPTH = 32;

// Runs event (type, subtype) of the object type with the index on self, with other as the other
// instance; `always` lifts the room-change filter. False when refused (self not an instance is a
// runtime error; no current room; the room-change filter; a refused CleanUp); true otherwise, also
// when the object or event is missing. Script exceptions pass to the caller.
bool PerformEvent(BRObjectBase* self, BRObjectBase* other, int32_t objectIndex, int32_t type, int32_t subtype,
                  bool always);
// PerformEvent of self's own object with self as self and other; an uncaught script exception
// ends the game (the unhandled-exception path). False for a null self or a refused event.
bool PerformEventGuarded(BRObjectBase* self, BRObjectBase* other, int32_t type, int32_t subtype);
// The event context of an event pass of (type, subtype): event_type and event_number are set once
// for all its events, and the whole context and the depth are restored when the pass ends, however
// it ends. Between two events of the pass nothing runs that could read the context, and a dispatch
// inside an event restores what it changed, so each event of the pass only sets its own parts.
class EventPassContext {
public:
    EventPassContext(int32_t type, int32_t subtype);
    ~EventPassContext();
    EventPassContext(const EventPassContext&) = delete;
    EventPassContext& operator=(const EventPassContext&) = delete;

private:
    int32_t type_, number_, object_, depth_;
    bool relative_;
};
// PerformEventGuarded with self as other, inside an EventPassContext of (type, subtype), for a pass
// that has found the event once for the instances of one object type: `event` is what self's own
// object type has for (type, subtype), `compiled` its code entry's Code_CompiledEvent (null: the
// entry runs through Code_Execute).
bool PerformEventGuardedFound(CInstance* self, const CEvent* event, CodeEventFunction compiled, int32_t type);
// The lookup, depth limit, context and run of PerformEvent without the instance-kind check, the
// room-change and CleanUp rules or an exception handler (the asynchronous delivery).
void PerformEventDirect(BRObjectBase* self, BRObjectBase* other, int32_t objectIndex, int32_t type,
                        int32_t subtype);
// Sends an event to every active instance of the current room that is not marked, deactivated or
// destroyed under rollback, in list order (an instance added by one of these events gets it in the
// same walk); nothing while a room change is pending or without a current room.
void PerformEventAll(int32_t type, int32_t subtype);

// Nested dispatches now running (at most 32).
int32_t PerformEvent_Depth();
// The depth counter itself, which the event pass's loop raises and lowers around the events it runs
// in line (event_pass.cpp).
extern int32_t g_PerformEventDepth;
