// Event dispatch: running one event of an object type on an instance, and sending an event to
// every active instance of the current room.
//
// Least form until the event dispatch lands: no per-event object lists and no event passes yet;
// PerformEvent is complete (object and event lookup with parents resolved at load, the room-change
// filter, the CleanUp rule, the nesting limit and the event context).
#pragma once

#include <cstdint>

class BRObjectBase;

// Runs event (type, subtype) of the object type with the index on self, with other as the other
// instance; `always` lifts the room-change filter. False when refused (self not an instance is a
// runtime error; no current room; the room-change filter; a refused CleanUp); true otherwise, also
// when the object or event is missing.
bool PerformEvent(BRObjectBase* self, BRObjectBase* other, int32_t objectIndex, int32_t type, int32_t subtype,
                  bool always);
// PerformEvent of self's own object with self as self and other; an uncaught script exception
// ends the game (the unhandled-exception path). False for a null self or a refused event.
bool PerformEventGuarded(BRObjectBase* self, BRObjectBase* other, int32_t type, int32_t subtype);
// Sends an event to every active instance of the current room that is not marked, deactivated or
// destroyed under rollback, in list order (an instance added by one of these events gets it in the
// same walk); nothing while a room change is pending or without a current room.
void PerformEventAll(int32_t type, int32_t subtype);

// Nested dispatches now running (at most 32).
int32_t PerformEvent_Depth();
