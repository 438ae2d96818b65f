// The generational collector's entry points used by the value layer.
#pragma once

#include <cstdint>

class BRObjectBase;

// Records that `ref` was stored into `container` (null: the global object container).
void GC_WriteBarrier(BRObjectBase* container, BRObjectBase* ref);
// The innermost collected container being filled by compiled code, or null when none is.
BRObjectBase* GCContainerStack_Top();
void GCContainerStack_Push(BRObjectBase* container);
void GCContainerStack_Pop();
// A value holding `object` was overwritten by undefined: a hint about the object's generation.
void GC_NoteDroppedRef(BRObjectBase* object);

// The frame's collection step (a collection with generation hint -1), run once per frame after
// the step and draw unless a room change is pending.
void GC_FrameStep();
// Deletes objects the collector found dead, oldest list first, checking the time after every 8
// deletions and stopping once budgetMicros is spent -> the time left (never negative). The frame
// calls it in its wait; an object the budget does not reach stays queued for the next call.
int64_t GC_FreeDeadObjects(int64_t budgetMicros);
