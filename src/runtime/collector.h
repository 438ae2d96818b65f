// The generational, incremental mark-and-sweep collector of collected objects (object_base.h).
//
// Generations: five, 0 youngest to 4 oldest. Objects are born in the allocation generation (0, or
// 4 while the data file loads). Collecting generation g collects generations 0..g at once; a
// collection of g >= 2 promotes the survivors of generations below g - 1 by one generation and
// compacts their slots. Escalation never picks 4: only an explicit request collects everything.
//
// Remembered sets, one per generation, hold the roots of that generation's collection: an older
// container of generation o that was given an object of generation y is in every set from y up to
// o - 1 (flags 0x60). So collecting g starts from set g alone: whatever older objects reach in
// generations 0..g is reached through it. What a container holds is scanned anew by each
// collection, so a young object it dropped since is no root; a container found holding nothing in
// the generations collected leaves their sets (until the barrier puts it back). Set entries are
// also removed when their object is swept.
//
// The write barrier (GC_WriteBarrier) keeps those sets right, and during incremental marking also
// pushes a stored object whose container was already marked (or created) in this cycle, so a
// marked object never ends a cycle pointing at an unmarked one. Objects created during a cycle
// are never swept by it.
//
// Cycle: state 0 idle -> 1 marking, then gathering the unreachable objects (the candidates) and
// sweeping them, all spread over frame steps: a step works to its budget once it has done its
// minimum work, which follows the allocation rate (marking and sweeping counted together, a few
// units per object allocated since the previous step: a collection of the older generations spreads
// over several steps rather than stretching one frame; after a step whose marking was large, the
// gathering begins in the next step; a compaction over many slots after a step that has done half
// its minimum work waits for the next step, and the sweep of a collection of g >= 2 whose last
// step would hold a little sweeping and such a compaction shares that sweeping out among its
// earlier steps, so the compaction has that last step to itself and the cycle ends in the same
// step). Between marking's end and the sweep's end the
// candidates are condemned (GC_IsCondemned): unreachable, and not handed out by weak references. A
// forced collection finishes a sweep under way first. Dispose methods of unreachable objects run
// once the candidates are gathered; the objects they ran on and everything those reach survive
// the cycle (and are freed by a later one), the rest is swept.
//
// Freeing is split: the main thread unlinks dead objects and, while the collector thread runs,
// hands them over in batches (a busy thread does not hold the sweep up: its next batch grows,
// possibly across two cycles); the thread releases their variables (strings and arrays go on a decref list
// for the main thread) and deletes queued arrays; GC_ProcessFreeLists takes the results back (a long
// pass hands its struct records and free cells back in parts as it goes, taken when the reuse list
// runs dry). Instances are never handed over: their teardown touches rooms and physics, so they are
// freed on the main thread. A compaction over many slots is walked in chunks that the thread takes
// too while the step waits for them; the slots, generations and ranges it leaves are the same.
#pragma once

#include <cstdint>

#include "runtime/value.h"

class BRObjectBase;

constexpr int32_t GC_GENERATION_COUNT = 5;

// --- write barrier and container stack ---------------------------------------------------------
// Records that `ref` was stored into `container`. Nothing for a null object or while off.
void GC_WriteBarrier(BRObjectBase* container, BRObjectBase* ref);
// Code about to write into an object (or array wrapper) pushes it and pops it afterwards, so the
// value copies run the barrier with the right container. Push is a no-op while the collector is
// off; Pop never goes below depth 0; Top is null when empty.
void GCContainer_Push(BRObjectBase* container);
void GCContainer_Pop(int32_t count = 1);
BRObjectBase* GCContainer_Top();
int32_t GCContainer_Depth();
inline void GCContainerStack_Push(BRObjectBase* container) {
    GCContainer_Push(container);
}
inline void GCContainerStack_Pop() {
    GCContainer_Pop(1);
}
inline BRObjectBase* GCContainerStack_Top() {
    return GCContainer_Top();
}

// A value holding `object` was overwritten with undefined: the hint rises to its generation.
void GC_NoteDroppedRef(BRObjectBase* object);

// Whether the object is one the cycle in progress has found unreachable and not swept yet (nothing
// may hand it out again: a weak reference to it reads undefined).
bool GC_IsCondemned(const BRObjectBase* object);

// --- generations ---------------------------------------------------------------------------------
int32_t GC_GetAllocationGeneration();
// 4 while the data file loads, 0 otherwise.
void GC_SetAllocationGeneration(int32_t generation);
uint32_t GC_CurrentCycle();
// Removes the object from the remembered sets of generations 0 to its own.
void GC_RemoveFromRememberedSets(BRObjectBase* object);

// --- marking (used by the objects' Mark operations) ----------------------------------------------
// Skips null, queued and already marked objects and, unless forced, objects above the generation
// being marked.
void GC_PushToMarkStack(BRObjectBase* object, bool force);
// An array value pushes its wrapper; a struct, method or accessor value its object. Never forces.
// Values of other kinds are passed over inline (most of what objects hold).
void GC_MarkValueHeld(const RValue* value);
inline void GC_MarkValue(const RValue* value, BRObjectBase*) {
    if (Kind_IsDropped(value->kind)) GC_MarkValueHeld(value);
}
void GC_MarkValueRoot(const RValue* value);

// --- collection ----------------------------------------------------------------------------------
// One collection step; -1 lets the collector choose, 0..4 collects that many generations at once
// (forced: no time budget, objects freed on the main thread).
void GC_Collect(int32_t generation);
// The frame's collection step (GC_Collect(-1)), run once per frame after the step and draw unless
// a room change is pending.
void GC_FrameStep();
// Collects all five generations and drains the collector thread.
void GC_FullCollect();
// gc_collect: a forced collection at the next step, with next generation 3.
void GC_RequestCollect();
// End of game: drain the thread; forget the global roots.
void GC_Shutdown();
// Drain the thread; every generation record reset.
void GC_Reset();
// The frame loop's free time: deletes records from the heads of the reuse lists until the budget
// (microseconds) is spent, checking the clock every 8 deletions; returns the budget left.
int64_t GC_FreeDeadObjects(int64_t budgetMicros);

// --- collector thread ----------------------------------------------------------------------------
void GC_StartThread();
// Stops and joins the thread (if started), then deletes what it still held. Process end and tests.
void GC_StopThread();
bool GC_ThreadRunning();
// Main thread, after the thread finished its work: recycles freed shells, releases the decref list
// and takes the free value cells. Also called by a struct allocation that found its reuse list empty.
void GC_ProcessFreeLists();

// --- settings and statistics (gc_* built-ins, debug_event) ---------------------------------------
void GC_SetEnabled(bool enabled); // the collector as a whole; off: no barrier, no collection
bool GC_IsEnabled();
void GC_SetCollectAllowed(bool allowed); // gc_enable; -headless clears it
bool GC_IsCollectAllowed();              // gc_is_enabled
void GC_SetThreadEnabled(bool enabled);  // MultithreadGCOn/Off: takes effect at the next sweep
bool GC_IsThreadEnabled();
void GC_SetTargetFrameTime(int64_t micros); // gc_target_frame_time
int64_t GC_GetTargetFrameTime();            // gc_get_target_frame_time
void GC_SetHeadless(bool headless);         // -headless: GC_FullCollect does nothing
// Off by default: raises the chosen generation above the oldest dropped object's.
void GC_SetDroppedHintEnabled(bool enabled);

struct GCStats {
    int32_t objectsTouched;   // marked by the last collection; 0 unless it completed in the latest step
    int32_t objectsCollected; // freed by it
    int64_t traversalTime;    // microseconds
    int64_t collectionTime;   // the thread's last work duration
    int32_t gcFrame;
    int32_t generationCollected;
    int32_t numGenerations; // 5
    int32_t objectsInGeneration[GC_GENERATION_COUNT];
};
void GC_GetStats(GCStats* stats);

// The frame loop's timing, read by the budget of a negative target frame time and by the thread's
// pacing: whether frame timing is active, the frame rate, when this frame's work began and how long
// the previous frame's work took (0 when unmeasured).
void GC_SetFrameTiming(bool active, double framesPerSecond, int64_t frameStartMicros,
                       int64_t previousWorkMicros);
// The marking budget of the next step in microseconds (never below 1).
int64_t GC_StepBudget(int64_t nowMicros);

// --- test hooks ------------------------------------------------------------------------------------
// Walks the object table and checks the collector's invariants; false with a description of the
// first broken one (kept until the next check) in *message when given.
bool GC_CheckHeap(const char** message);
// Stress: every GC_Collect(-1) and every GC_SafePoint runs a full forced collection and then the
// heap check, stopping the process on a broken invariant.
void GC_SetStress(bool on);
bool GC_IsStress();
// A point where no collected object is held only by native locals (between events).
void GC_SafePoint();
// Whether the end of a cycle gathers and sweeps in one walk when no object can have a dispose
// method (on by default); off, it always gathers the candidates first.
void GC_SetSweepWalk(bool allowed);
// Counts for tests and the benchmark.
int32_t GC_LiveObjectCount();
int32_t GC_CollectionState(); // 0 idle, 1 marking
