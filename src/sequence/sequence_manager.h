// The sequence manager: the table of running sequence instances.
//
// LEAST(sequence): there are no sequence assets yet, so an instance is a bare record (no tracks,
// no event functions); the layer code starts and stops the instances of sequence elements through
// it. Ids are table slots; a freed slot is reused, lowest first.
#pragma once

#include <cstdint>

struct CSequenceInstance {
    int32_t id = -1;
    int32_t sequence = -1; // asset index
    float headPosition = 0;
    float lastHeadPosition = 0;
    float headDirection = 1;
    float speedScale = 1;
    bool paused = false;
    bool finished = false;
};

namespace SequenceManager {
// A new instance (never none in this form).
CSequenceInstance* NewInstance();
// The instance of the id, null when the id is out of range or its slot is empty.
CSequenceInstance* GetInstance(int32_t id);
void FreeInstance(int32_t id);
// Whether a sequence asset has the index (none yet).
bool SequenceExists(int32_t index);
// Runs the instance's "event_" method of the kind (0 create, 1 destroy, 12 clean-up): none yet.
void PerformInstanceEvent(CSequenceInstance* instance, int32_t kind);
int32_t InstanceCount();
// Frees every instance (a new game data file).
void Reset();
} // namespace SequenceManager
