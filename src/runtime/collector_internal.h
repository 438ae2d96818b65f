// The collector's state, shared by its files (collector*.cpp, object_table.cpp, variable_map.cpp).
// Everything here belongs to the main thread except GCFreePool, which the collector thread owns
// between a request and its completion (GCThreadHandshake).
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>

#include "runtime/collector.h"
#include "runtime/object_base.h"
#include "runtime/object_table.h"
#include "runtime/open_hash_map.h"

using GCRememberedSet = GCPointerSet;

struct GCObjectList {
    BRObjectBase** items;
    int32_t count;
    int32_t capacity;
    int32_t generation; // -1: any
};

struct GCGeneration {
    GCRememberedSet* rememberedSet; // roots when this generation is collected
    GCObjectList roots;             // extra roots pushed for the collection in progress
    int32_t index;
    int32_t lowestSlot;    // 0x7FFFFFFF when none
    int32_t highestSlot;   // -1 when none
    int32_t lastCollected; // GC frame of its last collection, -1 never
    int32_t baselineMarked;
    int32_t baselineFreed;
    int32_t marked; // by its last collection
    int32_t freed;
    float freeRate; // 4096 initially and when nothing was marked
    int32_t previousMaxAge;
    int32_t maxAge; // largest age in cycles of a remembered object of this generation
    int32_t referenceGeneration;
    int64_t traversalTime; // -1 initially
    int64_t previousTraversalTime;
    BRObjectBase* lastRemembered; // the object last put in the set as an intermediate container
};

struct GCMarkEntry {
    void* pointer; // object, or value when isValue
    uint8_t isValue;
    uint8_t force;
};

struct GCMarkStack {
    GCMarkEntry* entries;
    int32_t count;
    int32_t capacity;
    int32_t position; // next entry to process, kept across steps
};

struct GCDecrefEntry {
    RValue* cell;
    uint8_t returnCell; // 1: the cell goes back to the free cells afterwards
};

// What the collector thread produces for the main thread.
struct GCFreePool {
    BRObjectBase* shellHead[OBJECT_KIND_COUNT]; // freed plain records per kind
    BRObjectBase* shellTail[OBJECT_KIND_COUNT];
    // The records put on each kind's list last, by that list's count modulo the ring's size: each
    // record put on gets the one put on OBJECT_REUSE_AHEAD records before it as its ahead link
    // (object_table.h). Only the reusable kinds (0, 2 and 4) use theirs.
    int32_t shellCount[OBJECT_KIND_COUNT];
    BRObjectBase* recentShells[OBJECT_KIND_COUNT][OBJECT_REUSE_AHEAD];
    GCDecrefEntry* decref;
    int32_t decrefCount;
    int32_t decrefCapacity;
    RValue* freeCellHead;
    RValue* freeCellTail;
    int32_t freeCellCount;
    // The cells put on the chain last, by count modulo the ring's size: each cell put on gets the
    // one put on VALUE_CELL_AHEAD cells before it as its ahead link (variable_map.h).
    RValue* recentCells[VALUE_CELL_AHEAD];
    GCArrayThing** arrays; // wrappers to delete in the thread's next work pass
    int32_t arrayCount;
    int32_t arrayCapacity;
};

struct GCSettings {
    int64_t targetFrameTime = 100;
    int64_t budgetMargin = 2000;
    int32_t clockCheckInterval = 32;
    double smoothingFactor = 3.0;
    double smoothingWeight = 0.02;
    // Units of work a step does at least per object allocated since the previous step: enough that
    // a cycle (marking, gathering, sweeping) ends within a few frames however much a frame makes,
    // so the objects born during it stay few, and little enough that a collection of the older
    // generations spreads over several steps. A frame's dead objects cost about 1.6 units each to
    // gather and sweep; a marked object 1 unit and each reference it holds half a unit, times
    // olderMarkWeight when the older generations are marked.
    double allocationWork = 3.0;
    // A marking of the older generations reaches the whole live set, whose records, maps and cells
    // come from memory (a miss each) where the sweep walks the slot table in order and fetches
    // ahead: its units count this many times, so it spreads over steps of about a young step's time.
    double olderMarkWeight = 2.5;
    // Marking work of one step from which the gathering waits for the next step when it is also a
    // third of the step's minimum work (GC_Step).
    double deferSweepWork = 8192.0;
    int32_t escalationMarked = 200;
    int64_t escalationTraversal = 500;
    double survivorGrowth = 2.0;
    double freeRateLimit = 4.0;
    double freeRateRatio = 0.5;
    double rateGrowth = 1.1;
    double traversalGrowth = 2.0;
    double threadSleepShrink = 0.7;
    double threadSleepBlend = 0.02;
    int64_t threadLongestSleep = 40000;
    // A compaction walking at least this many slots shares its walk with the collector thread.
    int32_t sharedCompactionSlots = 16384;
};

enum GCCollectionState : int32_t { GC_STATE_IDLE = 0, GC_STATE_MARKING = 1, GC_STATE_DISPOSED = 2 };
constexpr int32_t GC_NO_GENERATION = 5;

// The end of a cycle spread over steps (state 1 after marking): gathering the candidates over the
// slot range, then sweeping them from the last to the first; or, when no object can have a dispose
// method, both in one walk of the range from its top down (GC_SWEEP_WALK).
enum GCSweepPhase : int32_t {
    GC_SWEEP_NONE = 0,
    GC_SWEEP_GATHER = 1,
    GC_SWEEP_CANDIDATES = 2,
    GC_SWEEP_WALK = 3,
    // Swept; the move of the remembered sets, the compaction and promotion wait for the next step
    // (a large compaction after a sweep that filled its step).
    GC_SWEEP_COMPACT = 4
};
struct GCSweep {
    int32_t phase = GC_SWEEP_NONE;
    // gather: the next slot; sweep: one past the next candidate; walk: one past the next slot
    int32_t cursor = 0;
    int32_t markedMet = 0;          // marked slots met by the gathering
    int32_t firstCandidateSlot = 0; // the lowest unmarked slot met
    int32_t freed = 0;
};

struct GCState {
    bool enabled = true;
    bool collectAllowed = true;
    bool threadEnabled = true;
    bool threadRequested = true;
    bool forceRequested = false;
    bool headless = false;
    bool droppedHintEnabled = false; // GC_SetDroppedHintEnabled
    bool stress = false;
    bool sweepWalk = true; // GC_SetSweepWalk
    bool statsValid = false;
    bool collecting = false; // inside GC_Collect: a dispose method cannot start another step

    uint32_t cycle = 1;
    int32_t allocationGeneration = 0;
    int32_t state = GC_STATE_IDLE;
    int32_t markGeneration = GC_NO_GENERATION; // generation being marked
    int32_t collectingGeneration = 0;
    bool forceMark = false; // one-shot: the next Mark ignores the generation test
    int32_t nextGeneration = 0;
    int32_t lastGeneration = 0;
    int32_t gcFrame = 0;
    int32_t droppedHint = -1;
    int32_t touched = 0; // objects marked in the current cycle
    int32_t rangeLow = 0;
    int32_t rangeHigh = 0; // one past the highest slot
    int32_t rememberedMaxAge = 0;
    int32_t youngestHeld = GC_GENERATION_COUNT; // lowest generation pushed since a container's scan began

    GCMarkStack markStack{};
    uint32_t* markBitmap = nullptr;
    int32_t markBitmapWords = 0;
    GCObjectList candidates{nullptr, 0, 0, -1};
    GCSweep sweep;
    // Completed cycles that collected each generation (a cycle of g counts for 0 .. g): an object
    // of generation k can only have been freed, and its memory given to another, when the count of
    // k changed.
    uint32_t sweptCycles[GC_GENERATION_COUNT]{};
    // Without the thread: swept arrays whose records are deleted once the cycle's sweep is done.
    GCObjectList deadArrays{nullptr, 0, 0, -1};

    BRObjectBase** containerStack = nullptr;
    int32_t containerDepth = 0;
    int32_t containerCapacity = 0;

    GCGeneration generations[GC_GENERATION_COUNT]{};
    bool generationsReady = false;

    // Budget. A step does at least stepMinimum units of work before it looks at the clock: the
    // minimum work, and never less than settings.allocationWork units per object allocated since
    // the previous step, so the collector keeps up with the frames. A sweep's walk may raise it for
    // its step (ShareOutWalk, collector_sweep.cpp).
    double minimumWork = 0.0;
    double stepMinimum = 0.0;
    double stepWork = 0.0;          // units done by the step in progress, marking and sweeping together
    int64_t markPushes = 0;         // children offered to the mark stack, queued or not (marking's work)
    int64_t allocatedSinceStep = 0; // objects registered since the previous step
    int32_t previousLiveCount = 0;
    bool frameTimingActive = false;
    std::atomic<double> framesPerSecond{60.0}; // also read by the collector thread
    int64_t frameStart = 0;
    int64_t previousWorkTime = 0;
    int64_t stepStartInFrame = 0; // start of the previous step within its frame
    int64_t stepDuration = 0;     // duration of the previous step

    // Thread handover. The sweep fills the batch; it is handed over (becoming `handed`) whenever the
    // thread is free, and a busy thread does not hold the sweep up, so one batch may carry the end of
    // one cycle and the start of the next. A pass deletes the arrays queued by earlier passes only
    // when its first object belongs to a cycle after every earlier pass's: the dead values of those
    // cycles are all released by then.
    GCObjectList batch{nullptr, 0, 0, -1};
    uint32_t batchFirstCycle = 0; // the cycle of the batch's first object
    uint32_t batchCycle = 0;      // the cycle of its last
    uint32_t handedCycle = 0;
    std::atomic<bool> deleteArraysInPass{false};
    GCObjectList handed{nullptr, 0, 0, -1};
    int32_t handedCount = 0;
    GCFreePool pool{};
    std::atomic<int32_t> requested{0};
    std::atomic<int32_t> done{0};
    std::atomic<int64_t> threadWorkTime{0};
    bool threadStarted = false;
    // Objects in the table when the current cycle began (in the padding before the settings: the
    // other fields keep their places).
    int32_t usedAtBegin = 0;

    GCSettings settings;
};
extern GCState g_GC;
// The first script error a dispose method raised in the current step, rethrown by GC_Collect.
extern std::exception_ptr g_GCDisposeError;

// Records ready: remembered sets allocated, ranges empty.
void GC_EnsureGenerations();
inline bool GC_Marking() {
    return g_GC.state == GC_STATE_MARKING && g_GC.markGeneration < GC_NO_GENERATION;
}

// Generation records.
void GCGeneration_NoteSlot(GCGeneration* generation, int32_t slot);
void GCGeneration_RememberObject(GCGeneration* generation, BRObjectBase* object);
void GCGeneration_ForgetObject(GCGeneration* generation, BRObjectBase* object);
void GCGeneration_RememberIntermediate(GCGeneration* generation, BRObjectBase* object);
void GCGeneration_Clear(GCGeneration* generation);
void GCGeneration_Destroy(GCGeneration* generation);
void GCGeneration_ResetRange(GCGeneration* generation);

void GCObjectList_Push(GCObjectList* list, BRObjectBase* object, bool force);
// Room for `count` items: grown to at least twice the capacity when short.
void GCObjectList_Reserve(GCObjectList* list, int32_t count);
// The sweep's push of a non-null object, growing the list through GCObjectList_Push when full.
inline void GCObjectList_Append(GCObjectList* list, BRObjectBase* object) {
    if (list->count < list->capacity) [[likely]]
        list->items[list->count++] = object;
    else
        GCObjectList_Push(list, object, true);
}
void GCObjectList_Clear(GCObjectList* list);
// Puts a freed plain record at the head of its kind's list in the pool with its ahead link (in
// m_prototype): the record put on OBJECT_REUSE_AHEAD records before it, or null while the list is
// shorter.
inline void GCFreePool_PushShell(GCFreePool* pool, BRObjectBase* object, int32_t kind) {
    int32_t& count = pool->shellCount[kind];
    BRObjectBase*& recent = pool->recentShells[kind][count % OBJECT_REUSE_AHEAD];
    object->m_prototype = count >= OBJECT_REUSE_AHEAD ? recent : nullptr;
    recent = object;
    ++count;
    object->m_previous = nullptr;
    object->m_next = pool->shellHead[kind];
    if (pool->shellHead[kind])
        pool->shellHead[kind]->m_previous = object;
    else
        pool->shellTail[kind] = object;
    pool->shellHead[kind] = object;
}
// Puts a free cell on the pool's chain with its ahead link: the cell that many places further
// along the chain, or null while the chain is shorter.
inline void GCFreePool_PushCell(GCFreePool* pool, RValue* cell) {
    RValue*& recent = pool->recentCells[pool->freeCellCount % VALUE_CELL_AHEAD];
    ValueCell_SetLinks(cell, pool->freeCellHead, pool->freeCellCount >= VALUE_CELL_AHEAD ? recent : nullptr);
    recent = cell;
    if (!pool->freeCellHead) pool->freeCellTail = cell;
    pool->freeCellHead = cell;
    ++pool->freeCellCount;
}
void GCFreePool_PushValue(GCFreePool* pool, RValue* cell, bool returnCell);
// Releases a variable's payload on the collector thread: strings and arrays go on the decref list.
void GCFreePool_ReleaseValue(GCFreePool* pool, RValue* cell, bool returnCell);

// The mark-and-sweep step and its parts (collector_mark.cpp, collector_sweep.cpp).
void GC_Step(int32_t generation, bool forced);
void GC_SizeMarkBitmap(bool clearAll);
void GC_BeginCycle(int32_t generation);
// Processes the mark stack; false when the deadline stopped it (never when forced).
bool GC_DrainMarkStack(bool forced, int64_t deadline, int64_t* entriesProcessed);
void GC_ForgetQueued(BRObjectBase* object);
// The end of a cycle: candidates, dispose methods, sweep, hand-over, promotion, statistics; true when
// the cycle is complete, false when the deadline stopped it (never when forced).
bool GC_FinishCycle(int32_t generation, bool forced, int64_t stepStart, int64_t deadline);
// Clears the sweep's record (its candidates and phase): the sweep is over.
void GC_EndSweep();
// Deletes the records of the dead arrays the sweep kept (the sweep without the thread).
void GC_DeleteDeadArrays();

// Thread side (collector_thread.cpp).
bool GC_ThreadActive(); // started and enabled
bool GC_ThreadApart();  // active, and a thread of its own (not a test playing it)
// Wakes the thread from its sleep (it builds the object reserve when that is wanted).
void GC_WakeThread();
bool GC_ThreadPending();
// Main thread: takes the part of its freed struct records and free cells that a long pass of the
// collector thread handed back before its end (collector_thread.cpp) onto the kind-0 reuse list and
// the main free list; false when none is waiting.
bool GC_TakeReturnedPart();
void GC_WaitForThread();
void GC_RequestThreadWork();
// Runs work(chunk, context) for the chunks 0 .. count - 1 and returns once all are done. The
// collector thread (a thread of its own) takes chunks too whenever it is between two of its own
// pieces of work; the chunks must touch nothing the other chunks touch.
void GC_RunShared(int32_t count, void (*work)(int32_t chunk, void* context), void* context);
// Tells the collector thread that a shared job is about to come (it then waits for it awake), or
// that none is coming after all.
void GC_AnnounceShared(bool soon);
void GC_DeleteQueuedArrays();
// Hands the sweep's batch to the thread when it is free (with wait: waiting until it is), after
// taking back what it produced.
void GC_HandOverBatch(bool wait);
// Waits until the thread has done everything, the batch included, and takes the results back.
void GC_DrainThread();
// Tests: with no thread running, a hand-over is left pending until this runs its pass here (so a
// test decides when the "thread" works; waiting for the thread runs it too); false when nothing
// was pending.
bool GC_RunThreadPassHere();

// Clock.
int64_t GC_Now();
