// The event built-ins: scripts run events of object types on the calling instance (the parent's
// handler of the running event, any event by type and number, user events, an asynchronous event
// for a later step), and the typed entries compiled code calls in place of the first two.
#pragma once

#include <cstdint>

class BRObjectBase;

// event_inherited, event_perform, event_perform_async, event_user, event_perform_object, in this
// order (the "Misc.." group).
void EventFunctions_Register();

// event_inherited: the parent of the object that defines the running event runs the running event
// on self (its own handler or the nearest ancestor's); "Attempt to dispatch event on non-instance
// object" outside any object's event.
void EventInherited(BRObjectBase* self, BRObjectBase* other);
// event_perform: event (type, number) of self's object type on self -> PerformEvent's answer.
bool EventPerform(BRObjectBase* self, BRObjectBase* other, int32_t type, int32_t number);
