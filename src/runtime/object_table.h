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
// Makes room for `more` further runs at once (a sweep about to release many slots).
void ObjectSlotTable_ReserveRuns(int32_t more);
// Replaces the free runs with the single run {first, capacity - 1} (after compaction).
void ObjectSlotTable_ResetRuns(int32_t first);

constexpr int32_t OBJECT_REUSE_AHEAD = 8;

struct ObjectReuseList {
    BRObjectBase* head;
    BRObjectBase* tail;
};
extern ObjectReuseList g_ReuseLists[OBJECT_KIND_COUNT];
// Puts a chain of records (linked through m_next and m_previous, the head's m_previous null) at the
// head of the kind's reuse list.
inline void ObjectReuseList_Splice(int32_t kind, BRObjectBase* head, BRObjectBase* tail) {
    ObjectReuseList& list = g_ReuseLists[kind];
    tail->m_next = list.head;
    if (list.head)
        list.head->m_previous = tail;
    else
        list.tail = tail;
    list.head = head;
}

// Records registered as property objects (kind 4) since the process started: while none was, no
// variable anywhere holds a property object.
extern int64_t g_PropertyObjectsRegistered;
// Plain structs (kind 0) BRObjectBase_Alloc has made since the process started.
extern int64_t g_StructsAllocated;

// A plain object of the kind: the head of the kind's reuse list, else a new record; then a slot,
// the allocation generation, the current cycle, flags 1, and the generation's slot range. A struct
// whose reuse list is empty takes a batch of the reserve, else the part of its records a long pass
// of the collector thread handed back as it went (GC_TakeReturnedPart), else the records of a pass
// that is done (GC_ProcessFreeLists, looked at every few records built, never inside the collector's
// own step).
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

// The reserve of new structs (object_reserve.cpp). While the collector thread runs apart and the
// program makes many structs per collector step, that thread keeps about the largest recent step's
// worth of new kind-0 records ready, in batches of OBJECT_RESERVE_BATCH, each record with an empty
// 8-entry map, and with free value cells besides (as many per record as the records handed back
// lately held). BRObjectBase_Alloc takes a batch when the kind-0 reuse list is empty, before it
// would build a record itself: the records go on the list, the cells on the main free list (once it
// has had to build one itself, the builder waits for the next step rather than contend). Its
// records are those of a reuse list in every respect (no slot, flags 1, no class name, no hooks, an
// ahead link in m_prototype), so a struct made from one is what a recycled record makes. Records
// and cells held in the reserve are allocated pool items, as the collector thread's freed ones are
// until they are handed back.
constexpr int32_t OBJECT_RESERVE_BATCH = 256;
constexpr int32_t OBJECT_RESERVE_SLOTS = 128; // batches held at most
// Main thread, once per collector step: the target from the structs made since the previous step.
void ObjectReserve_Plan();
// Main thread: takes a ready batch onto the kind-0 reuse list (empty); false when none is ready.
bool ObjectReserve_Take();
// Main thread: it builds a kind-0 record itself; the builder pauses until the next step.
void ObjectReserve_NoteBuilt();
// Main thread, from GC_ProcessFreeLists and GC_TakeReturnedPart: the plain records and free cells a
// hand-over (or a part of one) returned.
void ObjectReserve_NoteReturned(int32_t records, int32_t cells);
// Any thread: fewer batches ready than the target, and the main thread builds none itself.
bool ObjectReserve_Wanted();
// The collector thread: builds batches until the target is met or `stop` answers true (checked
// between batches); false when memory ran out.
bool ObjectReserve_Build(bool (*stop)());
// Main thread, with no thread building: the target falls to 0 and the ready batches are deleted
// (their cells join the main free list).
void ObjectReserve_Clear();
int32_t ObjectReserve_ReadyRecords();
