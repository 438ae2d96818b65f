#include "runtime/object_table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/memory_manager.h"
#include "base/runner_state.h"
#include "runtime/collector_internal.h"
#include "runtime/variable_map.h"

constinit ObjectSlotTable g_ObjectSlotTable{};
constinit ObjectReuseList g_ReuseLists[OBJECT_KIND_COUNT]{};
constinit int64_t g_PropertyObjectsRegistered = 0;
constinit int64_t g_StructsAllocated = 0;

namespace {

const char kAllocOffThread[] = "You are allocating a struct/array on a thread - this can also be caused by "
                               "putting an object/array into a "
                               "data structure (i.e. a ds_map) on a thread";
const char kCopyOffThread[] =
    "You are copying a struct/array to another struct/array or a data structure on a thread";

// The memory manager's prepared-block slots of the table's growing parts, all main-thread owned.
enum PreparedSlot : int32_t { kTableSlot, kRunsSlot, kBatchSlot };
// Storage smaller than this is not prepared: faulting it in costs little, and most programs' tables
// and lists never grow past it.
constexpr uint64_t kPreparedGrowthBytes = 16 << 10;

// The capacity a growth to at least `wanted` items (of `itemBytes`) takes: the block prepared for
// the slot when one is ready and holds no more than twice that, so its pages are not faulted in here.
int32_t PreparedCapacity(int32_t slot, int32_t wanted, uint64_t itemBytes) {
    const uint64_t prepared = MemoryManager_PreparedSize(slot) / itemBytes;
    return prepared >= static_cast<uint64_t>(wanted) &&
                   prepared <= uint64_t{2} * static_cast<uint64_t>(wanted)
               ? static_cast<int32_t>(prepared)
               : wanted;
}

// After a growth to `capacity` items, the next one (twice as many) is prepared.
void PrepareDoubling(int32_t slot, int32_t capacity, uint64_t itemBytes) {
    const uint64_t bytes = itemBytes * 2 * static_cast<uint64_t>(capacity);
    if (bytes >= kPreparedGrowthBytes) MemoryManager_PrepareBlock(slot, bytes);
}

void ReserveRuns(ObjectSlotTable& t, int32_t count) {
    if (count <= t.runCapacity) return;
    // Only the first runCount runs are ever read: the growth is not cleared.
    t.runCapacity =
        PreparedCapacity(kRunsSlot, std::max({count, t.runCapacity * 2, 8}), sizeof(ObjectSlotRun));
    t.runs = static_cast<ObjectSlotRun*>(MemoryManager_ReallocPrepared(
        kRunsSlot, t.runs, sizeof(ObjectSlotRun) * static_cast<uint64_t>(t.runCapacity), true, __FILE__,
        __LINE__));
    PrepareDoubling(kRunsSlot, t.runCapacity, sizeof(ObjectSlotRun));
}

inline int32_t GrownCapacity(int32_t capacity) {
    return (capacity * 3 + 3) / 2;
}

// A table that grew this large is soon swept in large steps: the free runs and the sweep's batch
// for the collector thread are prepared to take the growth that a sweep of most of the table asks
// for once it has grown once more (a sweep step makes room for half as many again as it may sweep,
// and for 65536 objects at most), so that the first such step does not fault their pages in: asked
// a growth ahead, the supply thread has time to make them while it is busiest. A list that already
// holds that many is left alone, and so is a block already prepared that such a growth, or the
// list's next doubling, would take.
void PrepareSweepList(int32_t slot, int32_t capacity, int32_t room) {
    if (capacity >= room) return;
    const uint64_t prepared = MemoryManager_PreparedSize(slot);
    const uint64_t doubled = sizeof(BRObjectBase*) * 2 * static_cast<uint64_t>(capacity);
    if (capacity > 0 && prepared >= doubled && prepared <= 2 * doubled) return; // the next doubling takes it
    const uint64_t bytes = sizeof(BRObjectBase*) * static_cast<uint64_t>(std::max(room, 2 * capacity));
    if (prepared < bytes / 2) MemoryManager_PrepareBlock(slot, bytes);
}

void PrepareSweepLists(const ObjectSlotTable& t) {
    static_assert(sizeof(ObjectSlotRun) == sizeof(BRObjectBase*), "runs and batch items are alike in size");
    constexpr int32_t kMostRoom = 65536 + 65536 / 2;
    const int32_t grown = GrownCapacity(t.capacity);
    const int32_t room = std::min(grown + grown / 2, kMostRoom);
    PrepareSweepList(kRunsSlot, t.runCapacity, room);
    PrepareSweepList(kBatchSlot, g_GC.batch.capacity, room);
}

// Used slots past which the table's next growth is prepared off this thread (INT32_MAX: none to
// prepare): half the capacity, for a table large enough that faulting in its next storage on this
// thread would show in a frame. A table grows fastest in a program's first busy frames, while the
// supply thread is busiest: the request goes early.
constinit int32_t g_PrepareGrowthAt = INT32_MAX;

void PrepareGrowth(const ObjectSlotTable& t) {
    g_PrepareGrowthAt = INT32_MAX;
    MemoryManager_PrepareBlock(kTableSlot,
                               sizeof(BRObjectBase*) * static_cast<uint64_t>(GrownCapacity(t.capacity)));
}

// New slots must read empty and new bitmap words zero: cleared here rather than trusted to the
// allocator's clear flag.
void GrowTable(ObjectSlotTable& t) {
    const int32_t oldCapacity = t.capacity;
    const int32_t newCapacity = GrownCapacity(oldCapacity);
    t.slots = static_cast<BRObjectBase**>(MemoryManager_ReallocPrepared(
        kTableSlot, t.slots, sizeof(BRObjectBase*) * static_cast<uint64_t>(newCapacity), true, __FILE__,
        __LINE__));
    g_PrepareGrowthAt =
        sizeof(BRObjectBase*) * static_cast<uint64_t>(GrownCapacity(newCapacity)) >= kPreparedGrowthBytes
            ? newCapacity / 2
            : INT32_MAX;
    memset(t.slots + oldCapacity, 0, sizeof(BRObjectBase*) * static_cast<size_t>(newCapacity - oldCapacity));
    ReserveRuns(t, t.runCount + 1);
    t.runs[t.runCount++] = ObjectSlotRun{oldCapacity, newCapacity - 1};
    const int32_t words = (newCapacity + 31) / 32;
    if (words != t.bitmapWords) {
        t.bitmap = static_cast<uint32_t*>(MemoryManager_Realloc(
            t.bitmap, sizeof(uint32_t) * static_cast<uint64_t>(words), __FILE__, __LINE__, false));
        memset(t.bitmap + t.bitmapWords, 0, sizeof(uint32_t) * static_cast<size_t>(words - t.bitmapWords));
        t.bitmapWords = words;
    }
    t.capacity = newCapacity;
    if (sizeof(BRObjectBase*) * static_cast<uint64_t>(newCapacity) >= kPreparedGrowthBytes)
        PrepareSweepLists(t);
}

inline void PushRun(ObjectSlotTable& t, int32_t first, int32_t last) {
    if (t.runCount == t.runCapacity) ReserveRuns(t, t.runCount + 1);
    t.runs[t.runCount++] = ObjectSlotRun{first, last};
}

void UnlinkReuse(BRObjectBase* object) {
    ObjectReuseList& list = g_ReuseLists[object->m_objectKind];
    if (object->m_previous)
        object->m_previous->m_next = object->m_next;
    else
        list.head = object->m_next;
    if (object->m_next)
        object->m_next->m_previous = object->m_previous;
    else
        list.tail = object->m_previous;
    object->m_next = nullptr;
    object->m_previous = nullptr;
}

void PushReuse(BRObjectBase* object) {
    object->m_previous = nullptr;
    ObjectReuseList_Splice(object->m_objectKind, object, object);
}

} // namespace

// --- slot table ----------------------------------------------------------------------------------

namespace {

// The search past the free runs: from the scan start, wrapping round.
[[gnu::noinline]] int32_t ScanForSlot(const ObjectSlotTable& t) {
    int32_t i = t.scanStart < t.capacity ? t.scanStart : 0;
    for (int32_t n = 0; n < t.capacity; ++n) {
        if (t.slots[i] == nullptr) return i;
        if (++i == t.capacity) i = 0;
    }
    return -1;
}

[[gnu::always_inline]] inline int32_t AddToTable(BRObjectBase* object) {
    CheckMainThread(kAllocOffThread);
    ObjectSlotTable& t = g_ObjectSlotTable;
    if (t.used >= g_PrepareGrowthAt && t.used < t.capacity) [[unlikely]]
        PrepareGrowth(t);
    if (t.used >= t.capacity) [[unlikely]]
        GrowTable(t);
    int32_t slot = -1;
    while (t.runCount > 0) {
        ObjectSlotRun& run = t.runs[t.runCount - 1];
        const int32_t first = run.first;
        if (run.last < run.first + 1)
            --t.runCount;
        else
            ++run.first;
        if (first < t.capacity && t.slots[first] == nullptr) [[likely]] {
            slot = first;
            break;
        }
    }
    if (slot < 0) [[unlikely]]
        slot = ScanForSlot(t);
    t.slots[slot] = object;
    t.scanStart = slot;
    t.bitmap[slot >> 5] |= 1u << (slot & 31);
    ++t.used;
    return slot;
}

} // namespace

int32_t ObjectSlotTable_Add(BRObjectBase* object) {
    return AddToTable(object);
}

void ObjectSlotTable_Release(int32_t slot) {
    ObjectSlotTable& t = g_ObjectSlotTable;
    t.slots[slot] = nullptr;
    PushRun(t, slot, slot);
    if (slot < t.scanStart) t.scanStart = slot;
    t.bitmap[slot >> 5] &= ~(1u << (slot & 31));
    --t.used;
}

void ObjectSlotTable_ReserveRuns(int32_t more) {
    ObjectSlotTable& t = g_ObjectSlotTable;
    ReserveRuns(t, t.runCount + more);
}

void ObjectSlotTable_ResetRuns(int32_t first) {
    ObjectSlotTable& t = g_ObjectSlotTable;
    t.runCount = 0;
    if (first < t.capacity) PushRun(t, first, t.capacity - 1);
    if (first < t.scanStart) t.scanStart = first;
}

// --- allocation and release ----------------------------------------------------------------------

namespace {

[[gnu::always_inline]] inline void Register(BRObjectBase* object, int32_t kind) {
    if (!g_GC.generationsReady) [[unlikely]]
        GC_EnsureGenerations();
    ++g_GC.allocatedSinceStep;
    object->m_objectKind = kind;
    if (kind == OBJECT_KIND_PROPERTY) [[unlikely]]
        ++g_PropertyObjectsRegistered;
    const int32_t slot = AddToTable(object);
    object->m_slot = slot;
    const int32_t generation = g_GC.allocationGeneration;
    object->m_generation = generation;
    object->m_creationCycle = g_GC.cycle;
    // Noted even while the collector is off, so the object is found once it is switched on.
    GCGeneration& record = g_GC.generations[generation];
    if (slot < record.lowestSlot) record.lowestSlot = slot;
    if (slot > record.highestSlot) record.highestSlot = slot;
}

} // namespace

void BRObjectBase_Register(BRObjectBase* object, int32_t kind) {
    Register(object, kind);
}

namespace {

// The records of a reuse list were last touched by the sweep (often on the collector thread). Each
// taken record fetches the one its ahead link names, so the next few records are at hand by the
// time they are taken; from those, the map of the one three on and the map entries of the next.
inline void FetchReuseAhead(const BRObjectBase* object) {
    if (const BRObjectBase* ahead = object->m_prototype) { // an address only: prefetched, not read
        const char* const bytes = reinterpret_cast<const char*>(ahead); // up to three lines
        PrefetchForWrite(bytes);
        PrefetchForWrite(bytes + 64);
        PrefetchForWrite(bytes + sizeof(BRObjectBase) - 1);
    }
    const BRObjectBase* next = object->m_next;
    if (!next) return;
    if (const VariableMap* map = next->m_variables) { // 8 entries: two lines
        PrefetchForWrite(map->m_entries);
        PrefetchForWrite(map->m_entries + 4);
    }
    const BRObjectBase* second = next->m_next;
    if (!second) return;
    if (const BRObjectBase* third = second->m_next) PrefetchForWrite(third->m_variables);
}

// Records built since the last look at whether the collector thread's pass is back: the look reads
// a line that thread writes, so it is taken once per kRefillLookEvery records built.
constexpr int32_t kRefillLookEvery = 64;
constinit int32_t g_BuiltSinceLook = 0;

// The kind-0 reuse list ran dry: a batch of the reserve, if one is ready. Else the records the
// collector thread's pass freed, which would wait for the next step to be taken back: a part of them
// the pass handed back as it went is taken now, and so is a whole pass once it is back (outside the
// collector's own work). Null: a new record is to be built.
[[gnu::noinline]] BRObjectBase* RefillStructs() {
    BRObjectBase* const& head = g_ReuseLists[OBJECT_KIND_STRUCT].head;
    if (ObjectReserve_Take() || GC_TakeReturnedPart()) return head;
    if (g_GC.handedCount > 0 && !g_GC.collecting && g_BuiltSinceLook++ % kRefillLookEvery == 0 &&
        GC_ThreadRunning() && !GC_ThreadPending()) {
        GC_ProcessFreeLists();
        if (head) return head;
    }
    return nullptr;
}

} // namespace

BRObjectBase* BRObjectBase_Alloc(uint32_t slotCount, uint32_t defaultVariableKind, int32_t kind) {
    BRObjectBase* object = g_ReuseLists[kind].head;
    if (kind == OBJECT_KIND_STRUCT) {
        ++g_StructsAllocated;
        if (!object) [[unlikely]]
            object = RefillStructs();
    }
    if (object) {
        FetchReuseAhead(object);
        UnlinkReuse(object);
        if (slotCount > object->m_largestSlotCount) object->m_largestSlotCount = slotCount;
        object->m_slotCount = slotCount;
        object->m_prototype = nullptr;
        object->m_defaultVariableKind = defaultVariableKind;
        object->m_markStamp = 0;
    } else {
        if (kind == OBJECT_KIND_STRUCT) ObjectReserve_NoteBuilt();
        object = new BRObjectBase(slotCount, defaultVariableKind);
    }
    object->m_flags = OBJFLAG_EXTENSIBLE;
    Register(object, kind);
    return object;
}

void BRObjectBase_Release(BRObjectBase* object, bool reuse) {
    // Released outside a sweep, the object may still be in the collector's records.
    if (object->m_flags & (OBJFLAG_REMEMBERED_OWN | OBJFLAG_REMEMBERED_MID))
        GC_RemoveFromRememberedSets(object);
    if (object->m_flags & OBJFLAG_ON_MARK_STACK) GC_ForgetQueued(object);
    if (object->m_objectKind == OBJECT_KIND_SCRIPTREF) {
        if (object->m_slot >= 0) ObjectSlotTable_Release(object->m_slot);
        object->m_slot = -1;
        object->DetachWeakRefs();
        delete object;
        return;
    }
    if (object->m_slot >= 0) {
        ObjectSlotTable_Release(object->m_slot);
        object->m_slot = -1;
        object->m_generation = 0;
    }
    object->m_className = nullptr;
    object->m_prototype = nullptr;
    object->m_flags = OBJFLAG_EXTENSIBLE;
    const bool reusable = ObjectKind_IsReusable(object->m_objectKind);
    object->Free(reuse); // deletes every kind but the plain ones
    if (reusable) PushReuse(object);
}

void BRObjectBase_ReleaseOnThread(BRObjectBase* object, bool reuse, GCFreePool* pool) {
    // Slots were given back on the main thread when the object was handed over.
    object->m_slot = -1;
    object->m_generation = 0;
    object->m_className = nullptr;
    object->m_prototype = nullptr;
    object->m_flags = OBJFLAG_EXTENSIBLE;
    const int32_t kind = object->m_objectKind;
    const bool reusable = ObjectKind_IsReusable(kind);
    object->ThreadFree(reuse, pool);
    if (reusable) GCFreePool_PushShell(pool, object, kind);
}

void BRObjectBase_PurgeReuseLists() {
    for (ObjectReuseList& list : g_ReuseLists) {
        BRObjectBase* object = list.head;
        while (object) {
            BRObjectBase* next = object->m_next;
            object->m_next = nullptr;
            object->m_previous = nullptr;
            delete object;
            object = next;
        }
        list.head = list.tail = nullptr;
    }
}

int32_t BRObjectBase_ReuseListLength(int32_t kind) {
    int32_t n = 0;
    for (BRObjectBase* o = g_ReuseLists[kind].head; o; o = o->m_next) ++n;
    return n;
}

int64_t GC_FreeDeadObjects(int64_t budgetMicros) {
    const int64_t start = GC_Now();
    int64_t spent = 0;
    for (ObjectReuseList& list : g_ReuseLists) {
        int32_t deleted = 0;
        while (BRObjectBase* object = list.head) {
            list.head = object->m_next;
            if (list.head)
                list.head->m_previous = nullptr;
            else
                list.tail = nullptr;
            object->m_next = nullptr;
            delete object;
            if (++deleted % 8 == 0) {
                spent = GC_Now() - start;
                if (spent > budgetMicros) return 0;
            }
        }
    }
    spent = GC_Now() - start;
    return budgetMicros > spent ? budgetMicros - spent : 0;
}

// --- write barrier -------------------------------------------------------------------------------

namespace {

[[gnu::noinline]] void RecordStore(BRObjectBase* container, BRObjectBase* stored) {
    if (!g_GC.generationsReady) [[unlikely]]
        GC_EnsureGenerations();
    const uint32_t cycle = g_GC.cycle;
    const bool marking = GC_Marking();
    bool pushed = false;
    if (marking && stored->m_creationCycle != cycle && stored->m_markStamp != cycle &&
        stored->m_generation <= g_GC.markGeneration &&
        (container->m_creationCycle == cycle || container->m_markStamp == cycle)) {
        GC_PushToMarkStack(stored, true);
        pushed = true;
    }
    if (stored->m_generation >= container->m_generation) return;
    if (marking && !pushed && stored->m_creationCycle != cycle && stored->m_markStamp != cycle &&
        stored->m_generation <= g_GC.markGeneration) {
        GC_PushToMarkStack(stored, true);
    }
    // The container, not the stored object, is remembered, from the stored object's generation up
    // to its own: a young collection scans what the container holds now, so a young object it held
    // once and dropped since is no root (and dies young). A container stored into again and again
    // (the global object) is each set's last one: nothing to do.
    container->m_flags |= OBJFLAG_REMEMBERED_OWN | OBJFLAG_REMEMBERED_MID;
    for (int32_t g = stored->m_generation; g < container->m_generation; ++g) {
        GCGeneration& generation = g_GC.generations[g];
        if (generation.lastRemembered == container) continue;
        generation.rememberedSet->Insert(container, container);
        generation.lastRemembered = container;
    }
}

} // namespace

void GC_WriteBarrier(BRObjectBase* container, BRObjectBase* stored) {
    if (!g_GC.enabled) return;
    CheckMainThread(kCopyOffThread);
    if (!container || !stored) return;
    // While marking, an object made in this cycle is never pushed: its store is then handled as one
    // outside marking.
    if (GC_Marking() && (stored->m_creationCycle != g_GC.cycle || !g_GC.generationsReady)) {
        RecordStore(container, stored);
        return;
    }
    // A store of an object no younger than its container records nothing (the usual case: new
    // objects into new objects, anything into the young).
    if (stored->m_generation >= container->m_generation) return;
    // The container stored into again and again (the global object) is already each set's last
    // one: RecordStore would only set its flags again.
    if (!g_GC.generationsReady) [[unlikely]] {
        RecordStore(container, stored);
        return;
    }
    for (int32_t g = stored->m_generation; g < container->m_generation; ++g) {
        if (g_GC.generations[g].lastRemembered != container) {
            RecordStore(container, stored);
            return;
        }
    }
    container->m_flags |= OBJFLAG_REMEMBERED_OWN | OBJFLAG_REMEMBERED_MID;
}

// --- generation records --------------------------------------------------------------------------

void GCGeneration_NoteSlot(GCGeneration* generation, int32_t slot) {
    if (slot < generation->lowestSlot) generation->lowestSlot = slot;
    if (slot > generation->highestSlot) generation->highestSlot = slot;
}

void GCGeneration_ResetRange(GCGeneration* generation) {
    generation->lowestSlot = 0x7FFFFFFF;
    generation->highestSlot = -1;
}

void GCGeneration_RememberObject(GCGeneration* generation, BRObjectBase* object) {
    generation->rememberedSet->Insert(object, object);
}

void GCGeneration_ForgetObject(GCGeneration* generation, BRObjectBase* object) {
    if (generation->lastRemembered == object) generation->lastRemembered = nullptr;
    generation->rememberedSet->Remove(object);
}

// A container stored into again and again (the global object, a long-lived struct) is found in
// the set at once: the last one put there is known.
void GCGeneration_RememberIntermediate(GCGeneration* generation, BRObjectBase* object) {
    object->m_flags |= OBJFLAG_REMEMBERED_OWN | OBJFLAG_REMEMBERED_MID;
    if (generation->lastRemembered == object) return;
    generation->rememberedSet->Insert(object, object);
    generation->lastRemembered = object;
}

void GCGeneration_Clear(GCGeneration* generation) {
    if (generation->rememberedSet) generation->rememberedSet->Destroy();
    generation->lastRemembered = nullptr;
    generation->roots.count = 0;
    generation->roots.generation = -1;
    GCGeneration_ResetRange(generation);
    generation->lastCollected = -1;
    generation->baselineMarked = generation->baselineFreed = 0;
    generation->marked = generation->freed = 0;
    generation->freeRate = 4096.0f;
    generation->previousMaxAge = generation->maxAge = 0;
    generation->referenceGeneration = generation->index;
    generation->traversalTime = -1;
    generation->previousTraversalTime = 0;
}

void GCGeneration_Destroy(GCGeneration* generation) {
    delete generation->rememberedSet;
    generation->rememberedSet = nullptr;
    MemMgr_Free(generation->roots.items);
    generation->roots = GCObjectList{nullptr, 0, 0, -1};
}

void GCObjectList_Reserve(GCObjectList* list, int32_t count) {
    if (count <= list->capacity) return;
    // The sweep's batch grows on the main thread in the middle of a step: its growths are prepared.
    const bool batch = list == &g_GC.batch;
    int32_t capacity = std::max(count, list->capacity * 2);
    if (batch) capacity = PreparedCapacity(kBatchSlot, capacity, sizeof(BRObjectBase*));
    const uint64_t bytes = sizeof(BRObjectBase*) * static_cast<uint64_t>(capacity);
    // Only the first `count` items are ever read: the growth is not cleared, and an empty list's
    // old items are not copied.
    if (batch) {
        list->items = static_cast<BRObjectBase**>(MemoryManager_ReallocPrepared(
            kBatchSlot, list->items, bytes, list->count != 0, __FILE__, __LINE__));
        // The batch and the handed list swap at each hand-over: the next growth is the other
        // list's, to as many, while it holds fewer.
        if (g_GC.handed.capacity < capacity) {
            if (bytes >= kPreparedGrowthBytes) MemoryManager_PrepareBlock(kBatchSlot, bytes);
        } else {
            PrepareDoubling(kBatchSlot, capacity, sizeof(BRObjectBase*));
        }
    } else if (list->count == 0) {
        MemMgr_Free(list->items);
        list->items = static_cast<BRObjectBase**>(MemoryManager_Alloc(bytes, __FILE__, __LINE__, false));
    } else {
        list->items =
            static_cast<BRObjectBase**>(MemoryManager_Realloc(list->items, bytes, __FILE__, __LINE__, false));
    }
    list->capacity = capacity;
}

void GCObjectList_Push(GCObjectList* list, BRObjectBase* object, bool force) {
    if (!object) return;
    if (!force && list->generation >= 0 && object->m_generation != list->generation) return;
    if (list->count == list->capacity) GCObjectList_Reserve(list, list->count + 1);
    list->items[list->count++] = object;
}

void GCObjectList_Clear(GCObjectList* list) {
    list->count = 0;
}

void GCFreePool_PushValue(GCFreePool* pool, RValue* cell, bool returnCell) {
    if (pool->decrefCount == pool->decrefCapacity) {
        pool->decrefCapacity = pool->decrefCapacity ? pool->decrefCapacity * 2 : 1;
        pool->decref = static_cast<GCDecrefEntry*>(MemMgr_Realloc(
            pool->decref, sizeof(GCDecrefEntry) * static_cast<uint64_t>(pool->decrefCapacity)));
    }
    pool->decref[pool->decrefCount++] = GCDecrefEntry{cell, static_cast<uint8_t>(returnCell ? 1 : 0)};
}

void GCFreePool_ReleaseValue(GCFreePool* pool, RValue* cell, bool returnCell) {
    const uint32_t kind = cell->kind & KIND_MASK;
    if (pool && (kind == VALUE_STRING || kind == VALUE_ARRAY)) {
        GCFreePool_PushValue(pool, cell, returnCell);
        return;
    }
    RValue_Release(cell);
    cell->v64 = 0;
    cell->flags = 0;
    cell->kind = VALUE_UNDEFINED;
    if (returnCell) ValueCell_Free(cell, pool);
}
