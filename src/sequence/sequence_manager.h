// The sequence manager: the table of sequence assets and the table of running sequence instances.
// A sequence's or instance's index is its slot. A lookup checks only 0 <= index < the table's
// length and gives null for an empty slot; a new entry takes the first empty slot, and a full
// table doubles its length (0 becomes 1). Entries stay alive in the global object container while
// they are in a table; leaving it hands them to the collector. Main thread only.
//
// LEAST(sequence): the entries are the least forms of sequence.h; nothing is updated or evaluated
// (the drawing draws the evaluation nodes an instance holds), and an instance's event functions
// are the only thing it runs.
#pragma once

#include <cstdint>

class BRObjectBase;
class CSequence;
class CSequenceInstance;

// The event types an instance's event functions answer (with the step's subtypes 0, 1, 2).
enum SequenceEventType : int32_t {
    SEQUENCE_EVENT_CREATE = 0,
    SEQUENCE_EVENT_DESTROY = 1,
    SEQUENCE_EVENT_STEP = 3,
    SEQUENCE_EVENT_CLEAN_UP = 12,
};

namespace SequenceManager {
CSequence* GetSequence(int32_t index);
// The first sequence in slot order whose name equals the text byte for byte, or null.
CSequence* FindSequenceByName(const char* name);
// Whether some slot holds exactly that object (a sequence passed as a struct).
bool IsSequence(const BRObjectBase* object);
// A new sequence with its defaults in the first free slot, its index stored in it.
CSequence* CreateSequence();
// Empties the slot that holds it (null ignored).
void DestroySequence(CSequence* sequence);
// The sequence table's length (empty slots included).
int32_t SequenceCount();

// A new instance in the first free slot (never none in this form).
CSequenceInstance* CreateInstance();
CSequenceInstance* GetInstance(int32_t index);
// Empties the slot that holds it (null ignored); its clean-up event is the caller's.
void DestroyInstance(CSequenceInstance* instance);
// The instances in the table.
int32_t InstanceCount();

// Runs the instance's event function: the method its sequence holds in "event_create",
// "event_destroy", "event_clean_up", or, for a step, "event_step" (subtype 0), "event_step_begin"
// (1) or "event_step_end" (2), unbound and called with the instance as self and no arguments.
// Nothing for another type, a missing sequence or a variable that holds no method.
void PerformInstanceEvent(CSequenceInstance* instance, int32_t type, int32_t subtype = 0);

// Both tables emptied (a new game data file, shut-down).
void Clear();
inline void Reset() {
    Clear();
}
} // namespace SequenceManager
