// The event pass: an event sent to the instances of every object type that has it, through the
// per-event object lists. Objects in ascending index; each object's own instances in the order
// they joined it (creation order); an instance that inherits the event is reached through its own
// object's entry. The next node is read before the event runs, and an instance made during the
// pass (its creation stamp above the pass stamp) is left for the next pass.
#pragma once

#include <cstdint>

class CInstance;

// Takes a pass stamp: the event-pass counter's value, then the counter is raised by one.
uint64_t Event_TakePassStamp();
// Whether a pass with the stamp skips the instance: flags meeting the mask, or made during the pass.
bool Event_PassSkips(const CInstance* instance, uint64_t stamp, uint32_t mask);

// The pass of (type, subtype): each instance not marked, deactivated or destroyed under rollback
// gets PerformEventGuarded (instance, instance, type, subtype).
void Event_Pass(int32_t type, int32_t subtype);
// Walks the instances of the objects listed for (type, subtype), skipping those the stamp and the
// mask exclude, and hands each to the visitor.
using EventPassVisitor = void (*)(CInstance* instance, int32_t objectIndex, void* context);
void Event_WalkList(int32_t type, int32_t subtype, uint64_t stamp, uint32_t mask, EventPassVisitor visit,
                    void* context);
