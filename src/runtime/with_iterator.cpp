#include "runtime/with_iterator.h"

#include "base/memory_manager.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/instance_iterator.h"
#include "runtime/object_base.h"
#include "world/deferred_changes.h"
#include "world/instance.h"
#include "world/instance_list.h"
#include "world/instance_map.h"
#include "world/object_type.h"
#include "world/room.h"

namespace {

// The growing target list of one iterator: entry 0 is null, the targets follow.
struct TargetList {
    BRObjectBase** items = nullptr;
    int32_t count = 0; // entries, the null one included
    int32_t capacity = 0;

    void Push(BRObjectBase* object) {
        if (count == capacity) {
            capacity = capacity ? capacity * 2 : 16;
            items = static_cast<BRObjectBase**>(
                MemMgr_Realloc(items, sizeof(BRObjectBase*) * static_cast<uint64_t>(capacity)));
        }
        items[count++] = object;
    }
};

// Appends the instance; one met before moves to the end (it keeps its last position).
void AddTarget(TargetList& list, CInstance* instance) {
    for (int32_t i = 1; i < list.count; ++i) {
        if (list.items[i] != instance) continue;
        for (int32_t j = i; j + 1 < list.count; ++j) list.items[j] = list.items[j + 1];
        list.items[list.count - 1] = instance;
        return;
    }
    list.Push(instance);
}

// Takes the last of `count` targets as self at once and leaves the cursor on the one before it.
int32_t StartVisit(WithIterator* iterator, int32_t count, BRObjectBase** self, BRObjectBase** other) {
    if (count <= 0) return 0;
    *other = iterator->savedSelf;
    *self = iterator->targets[count];
    iterator->cursor = count - 1;
    return count;
}

// One iteration with `target` as self and `newOther` as other.
int32_t Single(WithIterator* iterator, BRObjectBase* target, BRObjectBase* newOther, BRObjectBase** self,
               BRObjectBase** other) {
    *self = target;
    *other = newOther;
    iterator->cursor = 0;
    return 1;
}

} // namespace

int32_t WithIterator_CollectObject(WithIterator* iterator, int32_t objectIndex) {
    MemMgr_Free(iterator->targets);
    TargetList list;
    list.Push(nullptr);
    if (CObjectType* object = Object_FindByIndex(objectIndex)) {
        for (ObjectInstanceNode* n = object->m_familyInstances.first; n; n = n->next) {
            if (Instance_IsActive(n->instance)) list.Push(n->instance); // the family list holds each once
        }
        for (int32_t i = 0; i < Runner_ChangedInstanceCount(); ++i) {
            CInstance* instance = Runner_ChangedInstanceAt(i);
            if (Instance_IsActive(instance) && Instance_IsOfObject(instance, objectIndex))
                AddTarget(list, instance);
        }
        for (int32_t i = 0; i < Runner_PendingInstanceCount(); ++i) {
            CInstance* instance = Runner_PendingInstanceAt(i);
            if (Instance_IsActive(instance) && Instance_IsOfObject(instance, objectIndex))
                AddTarget(list, instance);
        }
    }
    iterator->targets = list.items;
    iterator->cursor = list.count - 1;
    return list.count - 1;
}

int32_t WithIterator_Begin(WithIterator* iterator, BRObjectBase** self, BRObjectBase** other,
                           const RValue* target) {
    iterator->savedSelf = *self;
    iterator->savedOther = *other;
    iterator->targets = nullptr;
    iterator->cursor = 0;
    switch (target->kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF:
        break;
    case VALUE_UNDEFINED:
        return -1;
    case VALUE_OBJECT:
        if (!target->pObj) return -1;
        return Single(iterator, target->pObj, iterator->savedSelf, self, other);
    default:
        ReportRuntimeError("invalid with reference");
        return -1;
    }
    int32_t n = RValue_ToInt32(target);
    if (n == -9) n = -4;
    switch (n) {
    case -1:
    case -6:
        return Single(iterator, iterator->savedSelf, iterator->savedSelf, self, other);
    case -2:
        return Single(iterator, iterator->savedOther, iterator->savedSelf, self, other);
    case -3: {
        if (!CurrentRoom) return -1;
        TargetList list;
        list.Push(nullptr);
        for (int32_t i = 0; i < Room_InstanceCount(); ++i) {
            CInstance* instance = Room_InstanceAt(i);
            if ((instance->m_Instflags & INSTFLAG_CREATE_STARTED) && Instance_IsActive(instance))
                list.Push(instance);
        }
        iterator->targets = list.items;
        return StartVisit(iterator, list.count - 1, self, other);
    }
    case -8:
        return 0;
    default:
        break;
    }
    if (n < 0) return -1;
    if (n < 100000) return StartVisit(iterator, WithIterator_CollectObject(iterator, n), self, other);
    CInstance* instance = Instance_FindById(n);
    if (!Instance_IsActive(instance)) return 0;
    return Single(iterator, instance, iterator->savedSelf, self, other);
}

bool WithIterator_Next(WithIterator* iterator, BRObjectBase** self) {
    if (!iterator->targets || iterator->cursor <= 0) return false;
    BRObjectBase* next = iterator->targets[iterator->cursor];
    if (!next) return false;
    *self = next;
    --iterator->cursor;
    return true;
}

void WithIterator_End(WithIterator* iterator, BRObjectBase** self, BRObjectBase** other) {
    WithIterator_Free(iterator);
    *self = iterator->savedSelf;
    *other = iterator->savedOther;
}
