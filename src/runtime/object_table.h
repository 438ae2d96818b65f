// The object table: one slot per live collected object.
//
// Least form until the object table lands: slots are handed out and given back, and a registered
// record gets its kind; generations, creation cycles and the reuse lists come with the collector.
#pragma once

#include <cstdint>

#include "runtime/object_base.h"

// Stores the object in a free slot (growing the table when full) and returns the slot.
int32_t ObjectSlotTable_Add(BRObjectBase* object);
// Clears the entry and makes the slot free again.
void ObjectSlotTable_Release(int32_t slot);
// The object in a slot, or null.
BRObjectBase* ObjectSlotTable_Get(int32_t slot);

// The bookkeeping of an object record constructed by a collected class (CInstance, ...): a slot and
// the kind.
void BRObjectBase_Register(BRObjectBase* object, int32_t kind);
