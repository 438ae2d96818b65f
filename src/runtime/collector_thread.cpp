// The collector thread and the main thread's side of the hand-over.
//
// Handshake: the main thread fills the handed list, fixes its count and only then increments
// `requested` (release); the thread's work is pending while done < requested. The thread owns the
// handed objects and the GCFreePool until it increments `done` (release); the main thread reads
// the pool only after seeing done == requested (acquire). GCThreadEnabled changes only at the
// start of a sweep, when no work is pending.
//
// Between passes the thread builds the object reserve while the main thread wants more of it
// (object_reserve.cpp, its own handshake); it looks for a pending pass after each batch, so a
// pass waits for one batch at most.
//
// A long pass hands its freed struct records and free cells back in parts as it goes: the thread
// fills the part and only then sets `ready` (release); the main thread reads the part after
// seeing it set (acquire) and only then clears it (release), which gives the part back.
//
// A shared job (GC_RunShared): the main thread writes the job, then opens it (seq_cst); the thread
// counts itself inside (seq_cst) before it looks whether the job is open, and leaves after its last
// chunk. Chunks are claimed from one counter; each finished chunk is published (release) and read
// by the main thread (acquire) before it closes the job (seq_cst) and waits until the thread is
// out, so the next job's fields are never written while the thread reads them.
#include <algorithm>
#include <thread>

#include "base/console.h"
#include "base/memory_manager.h"
#include "base/thread.h"
#include "runtime/array.h"
#include "runtime/collector_internal.h"
#include "runtime/object_table.h"
#include "runtime/variable_map.h"

namespace {

RunnerThread* g_Thread = nullptr;

// Objects a pass releases between two looks at whether the last part was taken.
constexpr int32_t kPartObjects = 1024;
// Objects a pass releases between two looks at whether a shared job is open.
constexpr int32_t kJobLookObjects = 128;

// The part handed back, on lines of its own: the thread's stores into its pool must not take the
// line the main thread looks at each time its struct reuse list runs dry.
struct alignas(64) ReturnedPart {
    BRObjectBase* head;
    BRObjectBase* tail;
    int32_t records;
    RValue* cellHead;
    RValue* cellTail;
    int32_t cells;
    alignas(64) std::atomic<bool> ready;
};
ReturnedPart g_Part{};

// The thread: hands the pool's struct records and free cells over as a part, unless the last part
// is still there (they then go with the next one).
void ReturnPart(GCFreePool& pool) {
    if (g_Part.ready.load(std::memory_order_acquire) || !pool.shellHead[OBJECT_KIND_STRUCT]) return;
    g_Part.head = pool.shellHead[OBJECT_KIND_STRUCT];
    g_Part.tail = pool.shellTail[OBJECT_KIND_STRUCT];
    g_Part.records = pool.shellCount[OBJECT_KIND_STRUCT];
    g_Part.cellHead = pool.freeCellHead;
    g_Part.cellTail = pool.freeCellTail;
    g_Part.cells = pool.freeCellCount;
    pool.shellHead[OBJECT_KIND_STRUCT] = pool.shellTail[OBJECT_KIND_STRUCT] = nullptr;
    pool.shellCount[OBJECT_KIND_STRUCT] = 0;
    pool.freeCellHead = pool.freeCellTail = nullptr;
    pool.freeCellCount = 0;
    g_Part.ready.store(true, std::memory_order_release);
}

// A job the main thread shares with the thread, on lines of its own.
struct alignas(64) SharedJob {
    void (*work)(int32_t chunk, void* context);
    void* context;
    int32_t count;
    alignas(64) std::atomic<int32_t> next;
    alignas(64) std::atomic<int32_t> finished; // by the thread
    alignas(64) std::atomic<bool> open;
    std::atomic<int32_t> inside;
    std::atomic<bool> soon; // a job is about to open: the thread waits for it awake
};
SharedJob g_Job{};

bool JobOpen() {
    return g_Job.open.load(std::memory_order_relaxed);
}

// The thread: takes chunks of an open job until none is left.
void HelpWithJob() {
    if (!g_Job.open.load(std::memory_order_acquire)) return;
    g_Job.inside.fetch_add(1, std::memory_order_seq_cst);
    if (g_Job.open.load(std::memory_order_seq_cst)) {
        for (int32_t k = g_Job.next.fetch_add(1, std::memory_order_relaxed); k < g_Job.count;
             k = g_Job.next.fetch_add(1, std::memory_order_relaxed)) {
            g_Job.work(k, g_Job.context);
            g_Job.finished.fetch_add(1, std::memory_order_release);
        }
    }
    g_Job.inside.fetch_sub(1, std::memory_order_release);
}

// The main thread: waits for the thread's part of a shared job, giving a thread that lost its
// processor a turn now and then.
template <typename Done>
void SpinUntil(Done done) {
    for (int32_t spins = 1; !done(); ++spins) {
        Thread_SpinPause();
        if (spins % 1024 == 0) std::this_thread::yield();
    }
}

// The thread: waits awake for a job announced to it (it is woken from its sleep), so that it
// takes its share from the start; never longer than a few milliseconds.
void AwaitAnnouncedJob() {
    if (!g_Job.soon.load(std::memory_order_relaxed)) return;
    const int64_t until = GC_Now() + 4000;
    for (int32_t spins = 0; g_Job.soon.load(std::memory_order_relaxed) && !JobOpen(); ++spins) {
        Thread_SpinPause();
        if ((spins & 255) == 0 && (GC_Now() > until || g_Thread->StopRequested())) break;
    }
    HelpWithJob();
}

bool WorkPending() {
    return g_GC.done.load(std::memory_order_acquire) < g_GC.requested.load(std::memory_order_acquire);
}

// Deletes the wrappers queued by the previous pass; their elements were released on the main thread
// in between (the decref list).
void DeleteQueuedArrays(GCFreePool& pool) {
    for (int32_t i = pool.arrayCount - 1; i >= 0; --i) {
        GCArrayThing* wrapper = pool.arrays[i];
        if (!wrapper) {
            g_pDebugConsole->Output("NULL array found in free list\n");
            continue;
        }
        if (!wrapper->m_array) g_pDebugConsole->Output("Array in free list is malformed\n");
        delete wrapper;
    }
    pool.arrayCount = 0;
}

void DoWork() {
    GCFreePool& pool = g_GC.pool;
    if (g_GC.deleteArraysInPass.load(std::memory_order_relaxed)) DeleteQueuedArrays(pool);
    const int32_t count = g_GC.handedCount;
    BRObjectBase* const* items = g_GC.handed.items;
    for (int32_t i = 0; i < count; ++i) {
        // Fetched ahead while this object is released, each step from what an earlier round
        // fetched: the record twelve on, its map nine on, the map's entries (both lines of eight)
        // six on, and the value cells three on.
        if (i + 12 < count) __builtin_prefetch(items[i + 12]);
        if (i + 9 < count) __builtin_prefetch(items[i + 9]->m_variables);
        if (i + 6 < count) {
            if (const VariableMap* map = items[i + 6]->m_variables) {
                __builtin_prefetch(map->m_entries);
                if (map->m_capacity > 4) __builtin_prefetch(map->m_entries + 4);
            }
        }
        if (i + 3 < count) {
            if (const VariableMap* map = items[i + 3]->m_variables) {
                for (int32_t e = 0; e < map->m_capacity && e < 8; ++e) {
                    if (map->m_entries[e].hash > 0) __builtin_prefetch(map->m_entries[e].cell);
                }
            }
        }
        BRObjectBase_ReleaseOnThread(items[i], true, &pool);
        if ((i + 1) % kPartObjects == 0) ReturnPart(pool);
        if ((i + 1) % kJobLookObjects == 0) HelpWithJob(); // the main thread's step waits for it
    }
    g_GC.done.fetch_add(1, std::memory_order_release);
}

int GC_ThreadProc(void*) {
    const GCSettings& s = g_GC.settings;
    int64_t previousStart = -1;
    int64_t sleep = 0;
    bool measured = false;
    while (!g_Thread->StopRequested()) {
        AwaitAnnouncedJob();
        HelpWithJob();
        const int64_t start = GC_Now();
        const bool pending = WorkPending();
        int64_t deadline = start;
        if (previousStart >= 0) {
            double fps = g_GC.framesPerSecond.load(std::memory_order_relaxed);
            if (fps < 2.0) fps = 1.0;
            const int64_t period = static_cast<int64_t>(1000000.0 / fps);
            int64_t wait = pending ? start - previousStart : period;
            wait = std::min({wait, period, s.threadLongestSleep});
            deadline = start + wait;
        }
        if (pending) {
            DoWork();
            g_GC.threadWorkTime.store(GC_Now() - start, std::memory_order_relaxed);
        }
        // A hand-over waits for no more than the batch being built.
        HelpWithJob();
        if (ObjectReserve_Wanted())
            ObjectReserve_Build([] { return WorkPending() || JobOpen() || g_Thread->StopRequested(); });
        HelpWithJob();
        if (previousStart >= 0) {
            const int64_t rest = deadline - GC_Now();
            if (!measured) {
                sleep = 0;
                measured = true;
            } else if (rest * s.threadSleepShrink < sleep) {
                sleep = static_cast<int64_t>(rest * s.threadSleepShrink);
            } else {
                sleep = sleep + static_cast<int64_t>((rest - sleep) * s.threadSleepBlend);
            }
            if (sleep < 0) sleep = 0;
            // A request or a stop wakes the thread early. The test and the sleep run under the
            // lock Signal takes, so a request made after the test is not missed (Wait releases it).
            if (sleep > 0) {
                g_Thread->Lock();
                if (!WorkPending() && !JobOpen() && !g_Job.soon.load(std::memory_order_relaxed) &&
                    !ObjectReserve_Wanted() && !g_Thread->StopRequested())
                    g_Thread->Wait(sleep);
                else
                    g_Thread->Unlock();
            }
        }
        previousStart = start;
    }
    return 0;
}

} // namespace

bool GC_RunThreadPassHere() {
    if (g_Thread || !WorkPending()) return false;
    DoWork();
    return true;
}

bool GC_ThreadActive() {
    return g_GC.threadStarted && g_GC.threadEnabled;
}
bool GC_ThreadApart() {
    return g_Thread && GC_ThreadActive();
}
void GC_WakeThread() {
    if (g_Thread) g_Thread->Signal();
}
bool GC_ThreadPending() {
    return WorkPending();
}
bool GC_ThreadRunning() {
    return g_GC.threadStarted;
}

void GC_StartThread() {
    if (g_GC.threadStarted) return;
    GC_EnsureGenerations();
    g_Thread = new RunnerThread();
    if (!Thread_Start(g_Thread, GC_ThreadProc, nullptr, "GC Thread", 1)) {
        delete g_Thread;
        g_Thread = nullptr;
        return;
    }
    g_GC.threadStarted = true;
}

void GC_StopThread() {
    if (!g_GC.threadStarted) return;
    GC_DrainThread();
    g_Thread->RequestStop();
    g_Thread->Join();
    delete g_Thread;
    g_Thread = nullptr;
    g_GC.threadStarted = false;
    GC_DeleteQueuedArrays();
    ObjectReserve_Clear();
}

void GC_AnnounceShared(bool soon) {
    if (!g_Thread || g_Job.soon.load(std::memory_order_relaxed) == soon) return;
    g_Job.soon.store(soon, std::memory_order_relaxed);
    if (soon) g_Thread->Signal();
}

void GC_RunShared(int32_t count, void (*work)(int32_t chunk, void* context), void* context) {
    if (!g_Thread || count < 2) {
        for (int32_t k = 0; k < count; ++k) work(k, context);
        return;
    }
    g_Job.work = work;
    g_Job.context = context;
    g_Job.count = count;
    g_Job.next.store(0, std::memory_order_relaxed);
    g_Job.finished.store(0, std::memory_order_relaxed);
    g_Job.open.store(true, std::memory_order_seq_cst);
    g_Thread->Signal();
    int32_t mine = 0;
    for (int32_t k = g_Job.next.fetch_add(1, std::memory_order_relaxed); k < count;
         k = g_Job.next.fetch_add(1, std::memory_order_relaxed)) {
        work(k, context);
        ++mine;
    }
    // The chunk the thread is on, if any.
    SpinUntil([&] { return g_Job.finished.load(std::memory_order_acquire) + mine >= count; });
    g_Job.open.store(false, std::memory_order_seq_cst);
    g_Job.soon.store(false, std::memory_order_relaxed);
    SpinUntil([] { return g_Job.inside.load(std::memory_order_seq_cst) == 0; });
}

void GC_RequestThreadWork() {
    g_GC.handedCount = g_GC.handed.count;
    g_GC.requested.fetch_add(1, std::memory_order_release);
    if (g_Thread) g_Thread->Signal();
}

void GC_WaitForThread() {
    if (!g_GC.threadStarted) return;
    if (!g_Thread) { // tests that play the thread: the pass runs here
        while (GC_RunThreadPassHere()) {
        }
        return;
    }
    while (WorkPending()) {
        g_Thread->Signal();
        std::this_thread::yield();
    }
}

void GC_DeleteQueuedArrays() {
    GCFreePool& pool = g_GC.pool;
    if (g_GC.sweep.phase == GC_SWEEP_NONE) {
        DeleteQueuedArrays(pool);
        return;
    }
    // Dead objects the sweep in progress has not reached may still hold these arrays: their records
    // go with the sweep's own dead arrays once it is done.
    for (int32_t i = 0; i < pool.arrayCount; ++i) GCObjectList_Push(&g_GC.deadArrays, pool.arrays[i], true);
    pool.arrayCount = 0;
}

void GC_HandOverBatch(bool wait) {
    if (g_GC.batch.count == 0 || !g_GC.threadStarted) return;
    if (WorkPending()) {
        if (!wait) return;
        GC_WaitForThread();
    }
    GC_ProcessFreeLists(); // the previous batch's results; empties the handed list
    std::swap(g_GC.handed, g_GC.batch);
    g_GC.deleteArraysInPass.store(g_GC.batchFirstCycle != g_GC.handedCycle, std::memory_order_relaxed);
    g_GC.handedCycle = g_GC.batchCycle;
    GC_RequestThreadWork();
}

void GC_DrainThread() {
    if (!g_GC.threadStarted) return;
    GC_HandOverBatch(true);
    GC_WaitForThread();
    GC_ProcessFreeLists();
}

bool GC_TakeReturnedPart() {
    if (!g_Part.ready.load(std::memory_order_acquire)) return false;
    BRObjectBase* const head = g_Part.head;
    BRObjectBase* const tail = g_Part.tail;
    const int32_t records = g_Part.records;
    RValue* const cellHead = g_Part.cellHead;
    RValue* const cellTail = g_Part.cellTail;
    const int32_t cells = g_Part.cells;
    g_Part.ready.store(false, std::memory_order_release);
    ObjectReuseList_Splice(OBJECT_KIND_STRUCT, head, tail);
    ValueCell_SpliceFreeList(cellHead, cellTail, cells);
    ObjectReserve_NoteReturned(records, cells);
    return true;
}

void GC_ProcessFreeLists() {
    if (g_GC.threadStarted && WorkPending()) return; // the pool still belongs to the thread
    GC_TakeReturnedPart();
    GCFreePool& pool = g_GC.pool;
    int32_t records = 0;
    for (int32_t kind = 0; kind < OBJECT_KIND_COUNT; ++kind) {
        BRObjectBase* head = pool.shellHead[kind];
        if (!head) continue;
        records += pool.shellCount[kind];
        ObjectReuseList_Splice(kind, head, pool.shellTail[kind]);
        pool.shellHead[kind] = pool.shellTail[kind] = nullptr;
        pool.shellCount[kind] = 0;
    }
    for (int32_t i = pool.decrefCount - 1; i >= 0; --i) {
        RValue* cell = pool.decref[i].cell;
        switch (cell->kind & KIND_MASK) {
        case VALUE_STRING:
            RValue_FreePayload(cell);
            break;
        case VALUE_ARRAY:
            if (g_ArrayCopyOnWrite) RValue_FreePayload(cell);
            break;
        default:
            g_pDebugConsole->Output("Invalid rval found in decref list\n");
            break;
        }
        RValue_InitUnset(cell);
        cell->flags = 0;
        if (pool.decref[i].returnCell) ValueCell_Free(cell, &pool);
    }
    pool.decrefCount = 0;
    ObjectReserve_NoteReturned(records, pool.freeCellCount);
    ValueCell_SpliceFreeList(pool.freeCellHead, pool.freeCellTail, pool.freeCellCount);
    pool.freeCellHead = pool.freeCellTail = nullptr;
    pool.freeCellCount = 0;
    GCObjectList_Clear(&g_GC.handed);
    g_GC.handedCount = 0;
}
