#include "world/instance_targets.h"

#include "base/memory_manager.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/ref_type.h"
#include "runtime/value.h"
#include "world/deferred_changes.h"
#include "world/instance.h"
#include "world/instance_list.h"
#include "world/instance_map.h"
#include "world/object_type.h"
#include "world/room.h"

namespace {

const char* ObjectNameOrNull(int32_t objectIndex) {
    const CObjectType* object = Object_FindByIndex(objectIndex);
    return object && object->m_pName ? object->m_pName : "(null)";
}

CInstance* FirstActiveInRoom() {
    if (!CurrentRoom) return nullptr;
    for (int32_t i = 0; i < Room_InstanceCount(); ++i) {
        CInstance* instance = Room_InstanceAt(i);
        if (Instance_IsActive(instance)) return instance;
    }
    return nullptr;
}

CInstance* FirstActiveChanged(int32_t objectIndex) {
    for (int32_t i = 0; i < Runner_ChangedInstanceCount(); ++i) {
        CInstance* instance = Runner_ChangedInstanceAt(i);
        if (Instance_IsActive(instance) && Instance_IsOfObject(instance, objectIndex)) return instance;
    }
    return nullptr;
}

CInstance* FirstActivePending(int32_t objectIndex) {
    for (int32_t i = 0; i < Runner_PendingInstanceCount(); ++i) {
        CInstance* instance = Runner_PendingInstanceAt(i);
        if (Instance_IsActive(instance) && Instance_IsOfObject(instance, objectIndex)) return instance;
    }
    return nullptr;
}

// The growing target list of one with statement: entry 0 is null, the targets follow.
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

} // namespace

bool Instance_IsActive(const CInstance* instance) {
    return instance && !(instance->m_Instflags & INSTFLAG_EVENT_EXCLUDED);
}

bool Instance_IsOfObject(const CInstance* instance, int32_t objectIndex) {
    for (const CObjectType* o = instance->m_pObject; o; o = o->m_pParent) {
        if (o->m_index == objectIndex) return true;
    }
    return false;
}

CInstance* Instance_FindLive(int32_t id) {
    CInstance* instance = Instance_FindById(id);
    return instance && !(instance->m_Instflags & INSTFLAG_LOOKUP_EXCLUDED) ? instance : nullptr;
}

CInstance* Instance_FirstOnObjectList(int32_t objectIndex) {
    const CObjectType* object = Object_FindByIndex(objectIndex);
    if (!object) return nullptr;
    for (const ObjectInstanceNode* node = object->m_familyInstances.first; node; node = node->next) {
        if (Instance_IsActive(node->instance)) return node->instance;
    }
    return nullptr;
}

CInstance* Instance_FirstActive(int32_t target) {
    if (target == -3) return FirstActiveInRoom();
    if (target < 0) return nullptr;
    if (target >= 100000) {
        CInstance* instance = Instance_FindById(target);
        return Instance_IsActive(instance) ? instance : nullptr;
    }
    if (CInstance* instance = Instance_FirstOnObjectList(target)) return instance;
    if (CInstance* instance = FirstActiveChanged(target)) return instance;
    return FirstActivePending(target);
}

int32_t Instance_ForEachTarget(int32_t target, bool withPending, void (*write)(BRObjectBase*, void*),
                               void* context) {
    int32_t count = 0;
    if (target == -3) {
        // A snapshot count, so writes may change the room's list.
        const int32_t n = CurrentRoom ? Room_InstanceCount() : 0;
        for (int32_t i = 0; i < n && i < Room_InstanceCount(); ++i) {
            CInstance* instance = Room_InstanceAt(i);
            if (!Instance_IsActive(instance)) continue;
            write(instance, context);
            ++count;
        }
        return count;
    }
    if (target < 0) return 0;
    const CObjectType* object = Object_FindByIndex(target);
    if (object) {
        // Nodes are only appended, so a write that creates instances leaves the walk valid.
        for (const ObjectInstanceNode* node = object->m_familyInstances.first; node; node = node->next) {
            if (!Instance_IsActive(node->instance)) continue;
            write(node->instance, context);
            ++count;
        }
    }
    auto onList = [object](const CInstance* instance) {
        return object && object->m_familyInstances.Contains(instance);
    };
    for (int32_t i = 0; i < Runner_ChangedInstanceCount(); ++i) {
        CInstance* instance = Runner_ChangedInstanceAt(i);
        if (!Instance_IsActive(instance) || !Instance_IsOfObject(instance, target) || onList(instance))
            continue;
        write(instance, context);
        ++count;
    }
    if (withPending) {
        for (int32_t i = 0; i < Runner_PendingInstanceCount(); ++i) {
            CInstance* instance = Runner_PendingInstanceAt(i);
            if (!Instance_IsActive(instance) || !Instance_IsOfObject(instance, target) || onList(instance) ||
                Runner_IsChangedInstance(instance)) {
                continue;
            }
            write(instance, context);
            ++count;
        }
    }
    return count;
}

int32_t Instance_WithTargets(int32_t target, BRObjectBase*** out) {
    TargetList list;
    list.Push(nullptr);
    if (target == -3) {
        if (!CurrentRoom) {
            MemMgr_Free(list.items);
            *out = nullptr;
            return -1;
        }
        for (int32_t i = 0; i < Room_InstanceCount(); ++i) {
            CInstance* instance = Room_InstanceAt(i);
            if ((instance->m_Instflags & INSTFLAG_CREATE_STARTED) && Instance_IsActive(instance))
                list.Push(instance);
        }
    } else if (CObjectType* object = Object_FindByIndex(target)) {
        for (ObjectInstanceNode* n = object->m_familyInstances.first; n; n = n->next) {
            if (Instance_IsActive(n->instance)) list.Push(n->instance); // the family list holds each once
        }
        for (int32_t i = 0; i < Runner_ChangedInstanceCount(); ++i) {
            CInstance* instance = Runner_ChangedInstanceAt(i);
            if (Instance_IsActive(instance) && Instance_IsOfObject(instance, target))
                AddTarget(list, instance);
        }
        for (int32_t i = 0; i < Runner_PendingInstanceCount(); ++i) {
            CInstance* instance = Runner_PendingInstanceAt(i);
            if (Instance_IsActive(instance) && Instance_IsOfObject(instance, target))
                AddTarget(list, instance);
        }
    }
    *out = list.items;
    return list.count - 1;
}

CInstance* Instance_FindByIdOrObject(int32_t n) {
    if (n >= 0 && n < 100000) {
        if (CInstance* first = Instance_FirstOnObjectList(n)) {
            if (CInstance* changed = FirstActiveChanged(n)) return changed;
            if (CInstance* pending = FirstActivePending(n)) return pending;
            return first;
        }
    }
    if (CInstance* instance = Instance_FindLive(n)) return instance;
    ReportRuntimeError("Unable to find any instance for object index '%d' name '%s'", n, ObjectNameOrNull(n));
    return nullptr;
}

BRObjectBase* RValue_AsObject(const RValue* value) {
    switch (value->kind & KIND_MASK) {
    case VALUE_OBJECT:
        return value->pObj;
    case VALUE_REF:
        if (RValue_RefType(*value) != REFTYPE_OBJECT && RValue_RefType(*value) != REFTYPE_INSTANCE)
            return nullptr;
        break;
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
        break;
    default:
        return nullptr;
    }
    return Instance_FindByIdOrObject(static_cast<int32_t>(RValue_ToInt64(value)));
}
