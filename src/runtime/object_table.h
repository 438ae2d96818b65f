// The object table: one slot per live collected object, allocation and release of objects, and the
// reuse lists of plain records.
//
// Invariants: table.slots[s] == o  <=>  o->m_slot == s  <=>  bit s of the occupancy bitmap is set;
// `used` counts the occupied slots. Slots are handed out from the free-run stack first (runs
// {first, last}, taken from the first end; an occupied slot found in a run is skipped), else by a
// scan from the scan start. The table only grows: capacity -> (capacity x 3 + 3) / 2.
//
// Reuse lists: one doubly linked list per object kind (m_next / m_previous) of released plain
// records (kinds 0, 2 and 4) with their emptied 8-entry maps; BRObjectBase_Alloc takes the head.
// Main thread only; the collector thread fills its own lists in its GCFreePool. A record the
// collector thread put on a list carries an ahead link in m_prototype (null while on a list
// otherwise): the record OBJECT_REUSE_AHEAD places further along the list when it was built, which
// the allocator only prefetches (it may have been taken or deleted since), never reads.
#pragma once

#include <cstdint>

#include "runtime/object_base.h"

struct ObjectSlotRun {
    int32_t first;
    int32_t last;
};

struct ObjectSlotTable {
    BRObjectBase** slots;
    int32_t capacity;
    int32_t used;
    int32_t scanStart; // the last slot handed out, lowered when a smaller slot is released
    ObjectSlotRun* runs;
    int32_t runCount;
    int32_t runCapacity;
    uint32_t* bitmap; // one bit per slot, set while in use
    int32_t bitmapWords;
};
extern ObjectSlotTable g_ObjectSlotTable;

// Stores the object in a free slot (growing the table when full) and returns the slot.
int32_t ObjectSlotTable_Add(BRObjectBase* object);
// Clears the entry and its bit, pushes the one-slot run {slot, slot}.
void ObjectSlotTable_Release(int32_t slot);
// Replaces the free runs with the single run {first, capacity - 1} (after compaction).
void ObjectSlotTable_ResetRuns(int32_t first);

constexpr int32_t OBJECT_REUSE_AHEAD = 8;

struct ObjectReuseList {
    BRObjectBase* head;
    BRObjectBase* tail;
};
extern ObjectReuseList g_ReuseLists[OBJECT_KIND_COUNT];

// Records registered as property objects (kind 4) since the process started: while none was, no
// variable anywhere holds a property object.
extern int64_t g_PropertyObjectsRegistered;

// A plain object of the kind: the head of the kind's reuse list, else a new record; then a slot,
// the allocation generation, the current cycle, flags 1, and the generation's slot range.
BRObjectBase* BRObjectBase_Alloc(uint32_t slotCount, uint32_t defaultVariableKind, int32_t kind);
// The same bookkeeping for a record constructed by a collected class (CInstance, CScriptRef,
// CWeakRef, GCArrayThing, GCObjectContainer...).
void BRObjectBase_Register(BRObjectBase* object, int32_t kind);
// Drops a dead object from the table and frees it (plain kinds go on their reuse list).
void BRObjectBase_Release(BRObjectBase* object, bool reuse);
// The collector thread's counterpart: ThreadFree, then plain kinds go on the pool's reuse list.
void BRObjectBase_ReleaseOnThread(BRObjectBase* object, bool reuse, GCFreePool* pool);
// Deletes every record on the 30 reuse lists.
void BRObjectBase_PurgeReuseLists();
int32_t BRObjectBase_ReuseListLength(int32_t kind);
