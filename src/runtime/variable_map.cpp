#include "runtime/variable_map.h"

#include "runtime/memory_manager.h"

namespace {

int32_t GrowThreshold(int32_t capacity) { return static_cast<int32_t>(static_cast<float>(capacity) * 0.6f); }

VariableMapEntry* NewEntries(int32_t capacity) {
    return static_cast<VariableMapEntry*>(MemMgr_Alloc(sizeof(VariableMapEntry) * static_cast<uint64_t>(capacity)));
}

int32_t Distance(const VariableMap* map, int32_t index, int32_t hash) {
    return (map->m_capacity + index - (hash & map->m_mask)) & map->m_mask;
}

void InsertEntry(VariableMap* map, VariableMapEntry carried) {
    int32_t i = carried.hash & map->m_mask;
    int32_t d = 0;
    ++map->m_count;
    for (;;) {
        VariableMapEntry& resident = map->m_entries[i];
        if (resident.hash == 0) {
            resident = carried;
            return;
        }
        int32_t residentDistance = Distance(map, i, resident.hash);
        if (residentDistance < d) {
            VariableMapEntry swapped = resident;
            resident = carried;
            carried = swapped;
            d = residentDistance;
        } else if (residentDistance == d && resident.hash == carried.hash && resident.id == carried.id) {
            resident.cell = carried.cell;
            --map->m_count;
            return;
        }
        i = (i + 1) & map->m_mask;
        ++d;
    }
}

void Grow(VariableMap* map) {
    VariableMapEntry* old = map->m_entries;
    int32_t oldCapacity = map->m_capacity;
    map->m_capacity = oldCapacity * 2;
    map->m_mask = map->m_capacity - 1;
    map->m_growThreshold = GrowThreshold(map->m_capacity);
    map->m_count = 0;
    map->m_entries = NewEntries(map->m_capacity);
    for (int32_t i = 0; i < oldCapacity; ++i) {
        if (old[i].hash > 0) InsertEntry(map, old[i]);
    }
    MemMgr_Free(old);
}

int32_t FindIndex(const VariableMap* map, int32_t id) {
    int32_t h = VariableMap_Hash(id);
    int32_t i = h & map->m_mask;
    for (int32_t d = 0;; ++d) {
        const VariableMapEntry& e = map->m_entries[i];
        if (e.hash == h) return i;
        if (e.hash == 0 || Distance(map, i, e.hash) < d) return -1;
        i = (i + 1) & map->m_mask;
    }
}

}  // namespace

VariableMap::VariableMap()
    : m_capacity(8), m_count(0), m_mask(7), m_growThreshold(GrowThreshold(8)), m_entries(NewEntries(8)) {}

VariableMap::~VariableMap() { MemMgr_Free(m_entries); }

RValue* VariableMap_Find(const VariableMap* map, int32_t id) {
    if (!map) return nullptr;
    int32_t i = FindIndex(map, id);
    return i < 0 ? nullptr : map->m_entries[i].cell;
}

void VariableMap_Insert(VariableMap* map, int32_t id, RValue* cell) {
    if (map->m_count > map->m_growThreshold) Grow(map);
    InsertEntry(map, VariableMapEntry{cell, id, VariableMap_Hash(id)});
}

RValue* VariableMap_Remove(VariableMap* map, int32_t id) {
    int32_t i = FindIndex(map, id);
    if (i < 0) return nullptr;
    RValue* cell = map->m_entries[i].cell;
    for (;;) {
        int32_t next = (i + 1) & map->m_mask;
        const VariableMapEntry& e = map->m_entries[next];
        if (e.hash == 0 || Distance(map, next, e.hash) == 0) break;
        map->m_entries[i] = e;
        i = next;
    }
    map->m_entries[i] = VariableMapEntry{nullptr, 0, 0};
    --map->m_count;
    return cell;
}

RValue* ValueCell_Alloc() { return static_cast<RValue*>(MemMgr_AllocNoClear(sizeof(RValue))); }

void ValueCell_Free(RValue* cell, GCFreePool*) { MemMgr_Free(cell); }

void ValueCell_Release(RValue* cell) {
    RValue_Release(cell);
    ValueCell_Free(cell, nullptr);
}

RValue* VariableMap_AddCell(VariableMap* map, int32_t id, uint32_t defaultKind) {
    RValue* cell = ValueCell_Alloc();
    cell->v64 = 0;
    cell->flags = 0;
    cell->kind = defaultKind;
    VariableMap_Insert(map, id, cell);
    return cell;
}
