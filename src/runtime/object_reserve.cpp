// The reserve of new structs (object_table.h): a ring of batches the collector thread fills and the
// main thread empties.
//
// Handshake: the builder fills the batch at `written` modulo the ring while written - taken is
// below the target, then raises `written` (release); the main thread reads the batch at `taken`
// after seeing written > taken (acquire) and only then raises `taken` (release), which gives the
// slot back. Each side writes only its own index.
#include <algorithm>
#include <atomic>
#include <new>

#include "base/memory_bucket.h"
#include "runtime/collector_internal.h"
#include "runtime/object_table.h"
#include "runtime/variable_map.h"

namespace {

struct ReserveBatch {
    BRObjectBase* head;
    BRObjectBase* tail;
    RValue* cellHead;
    RValue* cellTail;
    int32_t cellCount;
};

// Fewer structs per step than this are built by the allocation itself: a reserve would save little.
constexpr int64_t kLeastDemand = 4 * OBJECT_RESERVE_BATCH;
constexpr int32_t kMostCellsPerRecord = 8;

ReserveBatch g_Batches[OBJECT_RESERVE_SLOTS];
std::atomic<uint32_t> g_Written{0};
std::atomic<uint32_t> g_Taken{0};
std::atomic<int32_t> g_TargetBatches{0};
std::atomic<int32_t> g_CellsPerRecord{0};
// Set while the main thread builds structs itself in this step (the reserve ran out): the builder
// waits for the next step rather than contend with it for the same pools.
std::atomic<bool> g_MainBuilding{false};

// Main thread only.
int64_t g_StructsAtPlan = 0;
int64_t g_Demand = 0;    // the largest recent step's structs, an eighth less each step
int32_t g_BusySteps = 0; // steps in a row that made at least kLeastDemand structs

int32_t ReadyBatches() {
    return static_cast<int32_t>(g_Written.load(std::memory_order_acquire) -
                                g_Taken.load(std::memory_order_acquire));
}

// Records and cells put on a pool's lists as the collector thread puts the ones it frees, each with
// its ahead link. False when memory ran out: the batch then holds what was made.
bool BuildBatch(ReserveBatch& batch, int32_t cellsPerRecord) {
    GCFreePool made{};
    bool complete = true;
    try {
        for (int32_t i = 0; i < OBJECT_RESERVE_BATCH; ++i) {
            auto* object = new BRObjectBase(0, VALUE_UNSET, 0);
            try {
                object->m_variables = new VariableMap();
            } catch (...) {
                delete object;
                throw;
            }
            GCFreePool_PushShell(&made, object, OBJECT_KIND_STRUCT);
        }
        for (int32_t i = cellsPerRecord * OBJECT_RESERVE_BATCH; i > 0; --i) {
            void* cell = ValueCellPool().Alloc(false);
            if (!cell) throw std::bad_alloc();
            GCFreePool_PushCell(&made, static_cast<RValue*>(cell));
        }
    } catch (const std::bad_alloc&) {
        complete = false;
    }
    batch = ReserveBatch{made.shellHead[OBJECT_KIND_STRUCT], made.shellTail[OBJECT_KIND_STRUCT],
                         made.freeCellHead, made.freeCellTail, made.freeCellCount};
    return complete;
}

void DeleteBatch(ReserveBatch& batch) {
    for (BRObjectBase* object = batch.head; object;) {
        BRObjectBase* next = object->m_next;
        object->m_next = object->m_previous = object->m_prototype = nullptr;
        delete object;
        object = next;
    }
    ValueCell_SpliceFreeList(batch.cellHead, batch.cellTail, batch.cellCount);
    batch = ReserveBatch{};
}

} // namespace

void ObjectReserve_Plan() {
    const int64_t made = g_StructsAllocated - g_StructsAtPlan;
    g_StructsAtPlan = g_StructsAllocated;
    g_Demand = std::max(made, g_Demand - g_Demand / 8);
    // A burst of one step is built by the allocation itself: a reserve built alongside it would
    // only contend with it for the pools and hand over records still held in the builder's cache.
    g_BusySteps = made >= kLeastDemand ? g_BusySteps + 1 : 0;
    int32_t batches = 0;
    if (GC_ThreadApart() && g_Demand >= kLeastDemand && (g_BusySteps >= 2 || ReadyBatches() > 0))
        batches = static_cast<int32_t>(std::min<int64_t>(
            OBJECT_RESERVE_SLOTS, (g_Demand + OBJECT_RESERVE_BATCH - 1) / OBJECT_RESERVE_BATCH));
    g_TargetBatches.store(batches, std::memory_order_relaxed);
    g_MainBuilding.store(false, std::memory_order_relaxed);
    if (ReadyBatches() < batches) GC_WakeThread();
}

void ObjectReserve_NoteBuilt() {
    if (!g_MainBuilding.load(std::memory_order_relaxed))
        g_MainBuilding.store(true, std::memory_order_relaxed);
}

bool ObjectReserve_Take() {
    const uint32_t taken = g_Taken.load(std::memory_order_relaxed);
    if (g_Written.load(std::memory_order_acquire) == taken) return false;
    ReserveBatch& batch = g_Batches[taken % OBJECT_RESERVE_SLOTS];
    ObjectReuseList& list = g_ReuseLists[OBJECT_KIND_STRUCT];
    list.head = batch.head;
    list.tail = batch.tail;
    ValueCell_SpliceFreeList(batch.cellHead, batch.cellTail, batch.cellCount);
    batch = ReserveBatch{};
    g_Taken.store(taken + 1, std::memory_order_release);
    // The builder refills while this frame goes on taking.
    if (ObjectReserve_Wanted()) GC_WakeThread();
    return true;
}

void ObjectReserve_NoteReturned(int32_t records, int32_t cells) {
    if (records < OBJECT_RESERVE_BATCH) return; // too few to tell
    const int32_t perRecord = (cells + records / 2) / records;
    g_CellsPerRecord.store(std::min(perRecord, kMostCellsPerRecord), std::memory_order_relaxed);
}

bool ObjectReserve_Wanted() {
    return !g_MainBuilding.load(std::memory_order_relaxed) &&
           ReadyBatches() < g_TargetBatches.load(std::memory_order_relaxed);
}

bool ObjectReserve_Build(bool (*stop)()) {
    for (;;) {
        const uint32_t written = g_Written.load(std::memory_order_relaxed);
        const uint32_t taken = g_Taken.load(std::memory_order_acquire);
        const int32_t target = g_TargetBatches.load(std::memory_order_relaxed);
        if (static_cast<int32_t>(written - taken) >= target ||
            g_MainBuilding.load(std::memory_order_relaxed) || stop())
            return true;
        const bool built = BuildBatch(g_Batches[written % OBJECT_RESERVE_SLOTS],
                                      g_CellsPerRecord.load(std::memory_order_relaxed));
        g_Written.store(written + 1, std::memory_order_release); // a short batch is handed over too
        if (!built) return false;
    }
}

void ObjectReserve_Clear() {
    g_TargetBatches.store(0, std::memory_order_relaxed);
    g_Demand = 0;
    g_BusySteps = 0;
    g_MainBuilding.store(false, std::memory_order_relaxed);
    g_StructsAtPlan = g_StructsAllocated;
    const uint32_t written = g_Written.load(std::memory_order_acquire);
    for (uint32_t taken = g_Taken.load(std::memory_order_relaxed); taken != written; ++taken)
        DeleteBatch(g_Batches[taken % OBJECT_RESERVE_SLOTS]);
    g_Taken.store(written, std::memory_order_release);
}

int32_t ObjectReserve_ReadyRecords() {
    return ReadyBatches() * OBJECT_RESERVE_BATCH;
}
