#include "runtime/variable_map.h"

#include "base/memory_bucket.h"
#include "base/memory_manager.h"
#include "runtime/collector_internal.h"

namespace {

constexpr int32_t kInitialCapacity = 8;

// The main free list of value cells: main thread only.
RValue* g_FreeCells = nullptr;
int32_t g_FreeCellCount = 0;

inline RValue*& NextCell(RValue* cell) {
    return *reinterpret_cast<RValue**>(cell);
}

inline int32_t Threshold(int32_t capacity) {
    return static_cast<int32_t>(static_cast<float>(capacity) * 0.6f);
}

inline int32_t Distance(const VariableMap* map, int32_t hash, int32_t index) {
    return (map->m_capacity + index - (hash & map->m_mask)) & map->m_mask;
}

VariableMapEntry* AllocEntries(int32_t capacity) {
    return static_cast<VariableMapEntry*>(
        MemMgr_Alloc(sizeof(VariableMapEntry) * static_cast<uint64_t>(capacity)));
}

void Place(VariableMap* map, int32_t id, int32_t hash, RValue* cell) {
    ++map->m_count;
    int32_t index = hash & map->m_mask;
    int32_t distance = 0;
    VariableMapEntry carried{cell, id, hash};
    for (;;) {
        VariableMapEntry& resident = map->m_entries[index];
        if (resident.hash == 0) {
            resident = carried;
            return;
        }
        int32_t residentDistance = Distance(map, resident.hash, index);
        if (residentDistance < distance) {
            VariableMapEntry swapped = resident;
            resident = carried;
            carried = swapped;
            distance = residentDistance;
        } else if (residentDistance == distance && resident.hash == carried.hash &&
                   resident.id == carried.id) {
            resident.cell = carried.cell;
            --map->m_count;
            return;
        }
        index = (index + 1) & map->m_mask;
        ++distance;
    }
}

int32_t IndexOf(const VariableMap* map, int32_t id) {
    const int32_t hash = VariableMap_Hash(id);
    int32_t index = hash & map->m_mask;
    for (int32_t distance = 0;; ++distance) {
        const VariableMapEntry& e = map->m_entries[index];
        if (e.hash == hash) return index;
        if (e.hash == 0 || Distance(map, e.hash, index) < distance) return -1;
        index = (index + 1) & map->m_mask;
    }
}

} // namespace

VariableMap::VariableMap()
    : m_capacity(kInitialCapacity), m_count(0), m_mask(kInitialCapacity - 1),
      m_growThreshold(Threshold(kInitialCapacity)), m_entries(AllocEntries(kInitialCapacity)) {}

VariableMap::~VariableMap() {
    MemMgr_Free(m_entries);
}

RValue* VariableMap_FindProbe(const VariableMap* map, int32_t id) {
    int32_t index = IndexOf(map, id);
    return index < 0 ? nullptr : map->m_entries[index].cell;
}

RValue* VariableMap_FindRemember(const VariableMap* map, int32_t id, int32_t* lastIndex) {
    int32_t index = IndexOf(map, id);
    if (index < 0) return nullptr;
    *lastIndex = index;
    return map->m_entries[index].cell;
}

void VariableMap_InsertProbe(VariableMap* map, int32_t id, RValue* cell) {
    if (map->m_count > map->m_growThreshold) {
        VariableMapEntry* old = map->m_entries;
        const int32_t oldCapacity = map->m_capacity;
        map->m_capacity = oldCapacity * 2;
        map->m_mask = map->m_capacity - 1;
        map->m_growThreshold = Threshold(map->m_capacity);
        map->m_count = 0;
        map->m_entries = AllocEntries(map->m_capacity);
        for (int32_t i = 0; i < oldCapacity; ++i) {
            if (old[i].hash > 0) Place(map, old[i].id, old[i].hash, old[i].cell);
        }
        MemMgr_Free(old);
    }
    Place(map, id, VariableMap_Hash(id), cell);
}

RValue* VariableMap_Remove(VariableMap* map, int32_t id) {
    int32_t index = IndexOf(map, id);
    if (index < 0) return nullptr;
    RValue* cell = map->m_entries[index].cell;
    for (;;) {
        int32_t next = (index + 1) & map->m_mask;
        VariableMapEntry& e = map->m_entries[next];
        if (e.hash == 0 || Distance(map, e.hash, next) == 0) break;
        map->m_entries[index] = e;
        index = next;
    }
    map->m_entries[index] = VariableMapEntry{nullptr, 0, 0};
    --map->m_count;
    return cell;
}

RValue* VariableMap_AddCell(VariableMap* map, int32_t id, uint32_t defaultKind) {
    RValue* cell = ValueCell_Alloc();
    cell->v64 = 0;
    cell->flags = 0;
    cell->kind = defaultKind;
    VariableMap_Insert(map, id, cell);
    return cell;
}

namespace {

// Cells the main list takes from the pool at once when it is empty: one hold of the pool's lock
// rather than one per cell (taking a lock waits for every store before it, and a new struct's stores
// into fresh memory are slow).
constexpr int32_t kCellsFromPool = 64;

// Refills the empty main list from the pool and takes its first cell; null when the pool could not
// grow.
[[gnu::noinline]] RValue* TakeCellsFromPool() {
    void* head = nullptr;
    void* tail = nullptr;
    const int32_t count = ValueCellPool().TakeChain(kCellsFromPool, &head, &tail);
    if (count == 0) return nullptr;
    RValue* cells[kCellsFromPool];
    cells[0] = static_cast<RValue*>(head);
    for (int32_t i = 1; i < count; ++i) cells[i] = NextCell(cells[i - 1]);
    // The pool's items carry no ahead link: each is given the usual one (null at the end).
    for (int32_t i = 1; i < count; ++i)
        ValueCell_SetLinks(cells[i], i + 1 < count ? cells[i + 1] : nullptr,
                           i + VALUE_CELL_AHEAD < count ? cells[i + VALUE_CELL_AHEAD] : nullptr);
    g_FreeCells = count > 1 ? cells[1] : nullptr;
    g_FreeCellCount += count - 1;
    return cells[0];
}

inline RValue* TakeCell() {
    if (RValue* cell = g_FreeCells) {
        g_FreeCells = NextCell(cell);
        --g_FreeCellCount;
        // The cells were last written where they were freed (often on the collector thread).
        RValue* ahead;
        __builtin_memcpy(&ahead, reinterpret_cast<const char*>(cell) + sizeof(RValue*), sizeof ahead);
        PrefetchForWrite(ahead);
        return cell;
    }
    return TakeCellsFromPool();
}

} // namespace

RValue* ValueCell_Alloc() {
    return TakeCell();
}

void ValueCell_AllocMany(RValue** cells, int32_t count) {
    // TakeCell's steps with the list's head and count kept in registers over the run.
    RValue* cell = g_FreeCells;
    int32_t taken = 0;
    for (; taken < count && cell; ++taken) {
        cells[taken] = cell;
        RValue* ahead;
        __builtin_memcpy(&ahead, reinterpret_cast<const char*>(cell) + sizeof(RValue*), sizeof ahead);
        PrefetchForWrite(ahead);
        cell = NextCell(cell);
    }
    g_FreeCells = cell;
    g_FreeCellCount -= taken;
    for (; taken < count; ++taken) cells[taken] = TakeCell();
}

void ValueCell_Free(RValue* cell, GCFreePool* pool) {
    if (pool) {
        GCFreePool_PushCell(pool, cell);
        return;
    }
    ValueCell_SetLinks(cell, g_FreeCells, nullptr);
    g_FreeCells = cell;
    ++g_FreeCellCount;
}

void ValueCell_Release(RValue* cell) {
    RValue_Release(cell);
    ValueCell_Free(cell, nullptr); // its two words become the list's links
}

void ValueCell_SpliceFreeList(RValue* head, RValue* tail, int32_t count) {
    if (!head) return;
    NextCell(tail) = g_FreeCells;
    g_FreeCells = head;
    g_FreeCellCount += count;
}

int32_t ValueCell_FreeListCount() {
    return g_FreeCellCount;
}
