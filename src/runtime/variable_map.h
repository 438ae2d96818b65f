// VariableMap: an object's variables, a Robin Hood table keyed by variable id whose entries point
// to 16-byte value cells.
//
// Invariants: capacity is a power of two (8 at creation) and only grows; a live entry's hash is
// (id + 1) & 0x7FFFFFFF, always above 0 and one-to-one on ids 0 .. 0x7FFFFFFE, so equal hashes
// mean equal ids; hash 0 is an empty entry. An insert doubles the map first when count > grow
// threshold (capacity x 0.6 truncated), so 8 entries hold 5 and 16 hold 10.
//
// Value cells come from the unregistered 16-byte pool. In front of it stands the main free list
// (singly linked through each cell's first word) that only the main thread touches; the collector
// thread chains the cells it frees on its GCFreePool, which joins the main list when the main
// thread takes the pool back. Cells are never handed back to the pool.
//
// A free cell's second word is its ahead link: a cell some places further along the chain it was
// put on (or null), which the allocation fetches when it takes the cell, so the cells it takes
// next were fetched before it needs them without walking the chain. The link is only a hint.
#pragma once

#include <cstdint>

#include "base/prefetch.h"
#include "runtime/value.h"

struct GCFreePool;

struct VariableMapEntry {
    RValue* cell;
    int32_t id;
    int32_t hash; // 0 empty
};

class VariableMap {
public:
    VariableMap(); // capacity 8, mask 7, threshold 4, every entry empty
    ~VariableMap();
    VariableMap(const VariableMap&) = delete;
    VariableMap& operator=(const VariableMap&) = delete;

    int32_t m_capacity;
    int32_t m_count;
    int32_t m_mask;
    int32_t m_growThreshold;
    VariableMapEntry* m_entries; // memory-manager storage, cleared
};

inline int32_t VariableMap_Hash(int32_t id) {
    return (id + 1) & 0x7FFFFFFF;
}

// The cell of the id, or null. The home entry is tried inline; the probe past it is a call.
RValue* VariableMap_FindProbe(const VariableMap* map, int32_t id);
inline RValue* VariableMap_Find(const VariableMap* map, int32_t id) {
    const int32_t hash = VariableMap_Hash(id);
    const VariableMapEntry& home = map->m_entries[hash & map->m_mask];
    if (home.hash == hash) return home.cell;
    if (home.hash == 0) return nullptr;
    return VariableMap_FindProbe(map, id);
}
// The same with a hint: *lastIndex is where the id was last found, in this map or another. Objects
// made alike (the instances of one object type, the structs of one literal) have their variables
// at the same indexes, so compiled code keeps one hint per name and usually finds the entry at the
// first try. The hint follows every find.
// The hint is masked into the map (a hint from a larger map lands on some entry of a smaller one,
// where the hash test rejects it), so a hit costs one load of the entry and one comparison.
[[gnu::cold]] RValue* VariableMap_FindRemember(const VariableMap* map, int32_t id, int32_t* lastIndex);
[[gnu::always_inline]] inline RValue* VariableMap_FindHinted(const VariableMap* map, int32_t id,
                                                             int32_t* lastIndex) {
    // Unsigned: the index needs no sign extension. An unknown id (-1) hashes to 0 and may meet an
    // empty entry here, whose null cell is the answer "absent".
    const VariableMapEntry& at =
        map->m_entries[static_cast<uint32_t>(*lastIndex) & static_cast<uint32_t>(map->m_mask)];
    if (at.hash == VariableMap_Hash(id)) [[likely]]
        return at.cell;
    return VariableMap_FindRemember(map, id, lastIndex);
}
// The same for an id known to be 0 or above: its hash is above 0, so the entry it matches is live
// and its cell never null (one test less where the hint hits).
[[gnu::always_inline]] inline RValue* VariableMap_FindHintedKnown(const VariableMap* map, int32_t id,
                                                                  int32_t* lastIndex) {
    const VariableMapEntry& at =
        map->m_entries[static_cast<uint32_t>(*lastIndex) & static_cast<uint32_t>(map->m_mask)];
    // id + 1 without the mask: it equals the hash of every id below 0x7FFFFFFF, and for that last
    // id it is 0x80000000, which no entry holds (the full find answers then).
    if (static_cast<uint32_t>(at.hash) == static_cast<uint32_t>(id) + 1u) [[likely]] {
        if (!at.cell) __builtin_unreachable();
        return at.cell;
    }
    return VariableMap_FindRemember(map, id, lastIndex);
}
// Adds id -> cell; the caller has made sure the id is absent (a present id has its cell replaced).
// An empty home entry in a map that need not grow takes it at once (what the probe would do); the
// rest is a call.
void VariableMap_InsertProbe(VariableMap* map, int32_t id, RValue* cell);
inline void VariableMap_Insert(VariableMap* map, int32_t id, RValue* cell) {
    const int32_t hash = VariableMap_Hash(id);
    VariableMapEntry& home = map->m_entries[hash & map->m_mask];
    if (home.hash == 0 && map->m_count <= map->m_growThreshold) [[likely]] {
        home = VariableMapEntry{cell, id, hash};
        ++map->m_count;
        return;
    }
    VariableMap_InsertProbe(map, id, cell);
}
// Removes the entry and returns its cell (null when absent); the caller releases the cell.
RValue* VariableMap_Remove(VariableMap* map, int32_t id);

// How many places ahead along a chain of free cells the ahead link points.
constexpr int32_t VALUE_CELL_AHEAD = 16;
// A free cell's two words: the next free cell and the ahead link.
inline void ValueCell_SetLinks(RValue* cell, RValue* next, RValue* ahead) {
    RValue* const words[2] = {next, ahead};
    __builtin_memcpy(cell, words, sizeof words);
}

// A cell whose contents are undefined: the caller sets kind, flags and payload.
RValue* ValueCell_Alloc();
// `count` such cells, as that many ValueCell_Alloc calls would give them, in that order.
void ValueCell_AllocMany(RValue** cells, int32_t count);
// Puts the cell on the free pool's chain, or on the main free list when the pool is null.
void ValueCell_Free(RValue* cell, GCFreePool* pool);
// Releases a reference payload and puts the cell on the main free list (its two words then hold the
// list's links).
void ValueCell_Release(RValue* cell);
// Main thread: splices a chain of free cells (linked through their first word) onto the main list.
void ValueCell_SpliceFreeList(RValue* head, RValue* tail, int32_t count);
int32_t ValueCell_FreeListCount();

// A new cell holding the object's default kind with an empty payload, inserted into the map.
RValue* VariableMap_AddCell(VariableMap* map, int32_t id, uint32_t defaultKind);

// Adds ids[0..count) with their cells, in order, as that many VariableMap_Insert calls would: the
// ids are distinct and absent. Entries whose home is free in a map that need not grow are written
// in line, with the map's fields read once.
inline void VariableMap_InsertMany(VariableMap* map, int32_t count, const int32_t* ids,
                                   RValue* const* cells) {
    VariableMapEntry* entries = map->m_entries;
    int32_t mask = map->m_mask;
    int32_t placed = map->m_count;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t hash = VariableMap_Hash(ids[i]);
        VariableMapEntry& home = entries[hash & mask];
        if (home.hash == 0 && placed <= map->m_growThreshold) [[likely]] {
            home = VariableMapEntry{cells[i], ids[i], hash};
            ++placed;
            continue;
        }
        map->m_count = placed;
        VariableMap_InsertProbe(map, ids[i], cells[i]);
        entries = map->m_entries;
        mask = map->m_mask;
        placed = map->m_count;
    }
    map->m_count = placed;
}
