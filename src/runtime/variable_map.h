// VariableMap: an object's variables, a Robin Hood table keyed by variable id whose entries point
// to 16-byte value cells.
//
// Least form: the table itself is complete; value cells come straight from the memory manager and
// go back to it (no free list in front of the cell pool yet, no collector free pools).
//
// Invariants: capacity is a power of two (8 at creation) and only grows; a live entry's hash is
// (id + 1) & 0x7FFFFFFF, always above 0 and one-to-one on ids 0 .. 0x7FFFFFFE, so equal hashes
// mean equal ids; hash 0 is an empty entry. An insert doubles the map first when count > grow
// threshold (capacity x 0.6 truncated), so 8 entries hold 5 and 16 hold 10.
#pragma once

#include <cstdint>

#include "runtime/value.h"

struct GCFreePool;

struct VariableMapEntry {
    RValue* cell;
    int32_t id;
    int32_t hash;  // 0 empty
};

class VariableMap {
public:
    VariableMap();  // capacity 8, mask 7, threshold 4, every entry empty
    ~VariableMap();
    VariableMap(const VariableMap&) = delete;
    VariableMap& operator=(const VariableMap&) = delete;

    int32_t m_capacity;
    int32_t m_count;
    int32_t m_mask;
    int32_t m_growThreshold;
    VariableMapEntry* m_entries;  // memory-manager storage, cleared
};

inline int32_t VariableMap_Hash(int32_t id) { return (id + 1) & 0x7FFFFFFF; }

// The cell of the id, or null.
RValue* VariableMap_Find(const VariableMap* map, int32_t id);
// Adds id -> cell; the caller has made sure the id is absent (a present id has its cell replaced).
void VariableMap_Insert(VariableMap* map, int32_t id, RValue* cell);
// Removes the entry and returns its cell (null when absent); the caller releases the cell.
RValue* VariableMap_Remove(VariableMap* map, int32_t id);

// A cell whose contents are undefined: the caller sets kind and payload.
RValue* ValueCell_Alloc();
// Gives the cell back (its payload must already be released).
void ValueCell_Free(RValue* cell, GCFreePool* pool);
// Releases a reference payload and gives the cell back.
void ValueCell_Release(RValue* cell);

// A new cell holding the object's default kind with an empty payload, inserted into the map.
RValue* VariableMap_AddCell(VariableMap* map, int32_t id, uint32_t defaultKind);
