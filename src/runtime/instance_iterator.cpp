#include "runtime/instance_iterator.h"

#include "runtime/global_object.h"
#include "world/deferred_changes.h"
#include "world/instance.h"
#include "world/instance_list.h"
#include "world/instance_map.h"
#include "world/object_type.h"
#include "world/room.h"

bool Instance_IsActive(const CInstance* instance) {
    return instance && !(instance->m_Instflags & INSTFLAG_EVENT_EXCLUDED);
}

bool Instance_IsOfObject(const CInstance* instance, int32_t objectIndex) {
    for (const CObjectType* o = instance->m_pObject; o; o = o->m_pParent) {
        if (o->m_index == objectIndex) return true;
    }
    return false;
}

void InstanceIterator_Init(InstanceIterator* iterator, int32_t target, BRObjectBase* self,
                           BRObjectBase* other, bool) {
    iterator->target = target;
    iterator->self = self;
    iterator->other = other;
}

BRObjectBase* InstanceIterator_Current(InstanceIterator* iterator) {
    const int32_t target = iterator->target;
    switch (target) {
    case -1:
        return iterator->self;
    case -2:
        return iterator->other;
    case -5:
        return g_pGlobal;
    case -3:
        if (!CurrentRoom) return nullptr;
        for (int32_t i = 0; i < Room_InstanceCount(); ++i) {
            CInstance* instance = Room_InstanceAt(i);
            if (Instance_IsActive(instance)) return instance;
        }
        return nullptr;
    default:
        break;
    }
    if (target < 0) return nullptr;
    if (target >= 100000) {
        CInstance* instance = Instance_FindById(target);
        return Instance_IsActive(instance) ? instance : nullptr;
    }
    if (CObjectType* object = Object_FindByIndex(target)) {
        for (ObjectInstanceNode* n = object->m_familyInstances.first; n; n = n->next) {
            if (Instance_IsActive(n->instance)) return n->instance;
        }
    }
    for (int32_t i = 0; i < Runner_ChangedInstanceCount(); ++i) {
        CInstance* instance = Runner_ChangedInstanceAt(i);
        if (Instance_IsActive(instance) && Instance_IsOfObject(instance, target)) return instance;
    }
    for (int32_t i = 0; i < Runner_PendingInstanceCount(); ++i) {
        CInstance* instance = Runner_PendingInstanceAt(i);
        if (Instance_IsActive(instance) && Instance_IsOfObject(instance, target)) return instance;
    }
    return nullptr;
}
