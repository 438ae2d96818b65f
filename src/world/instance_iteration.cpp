#include "world/instance_iteration.h"

#include "runtime/instance_iterator.h"
#include "world/deferred_changes.h"
#include "world/instance.h"
#include "world/instance_map.h"
#include "world/instance_targets.h"
#include "world/object_type.h"
#include "world/room.h"

namespace {

CInstance* AsInstance(BRObjectBase* object) {
    return static_cast<CInstance*>(object);
}

// Moves to a state with position 0; the deactivated list starts at its first instance.
void Enter(InstanceIterator* it, int32_t state) {
    it->state = state;
    it->position = 0;
    if (state == INSTANCE_ITERATOR_DEACTIVATED)
        it->deactivatedCursor = CurrentRoom ? CurrentRoom->m_deactivated.first : nullptr;
}

} // namespace

void InstanceIteration_Start(InstanceIterator* it) {
    const int32_t target = it->target;
    if (target == -3) {
        if (!CurrentRoom) return; // the single target stays none
        it->roomCursor = CurrentRoom->m_active.first;
        it->state = INSTANCE_ITERATOR_ALL;
        return;
    }
    if (target >= 100000) {
        it->single = Instance_FindById(target);
        return;
    }
    // Every other number, noone and negative ones included, is an object index.
    it->objectType = Object_FindByIndex(target);
    if (!it->objectType) {
        it->state = INSTANCE_ITERATOR_FINISHED;
        return;
    }
    it->familyCursor = it->objectType->m_familyInstances.first;
    it->state = INSTANCE_ITERATOR_FAMILY;
    if (!it->familyCursor) Enter(it, INSTANCE_ITERATOR_CHANGED);
}

BRObjectBase* InstanceIteration_Current(InstanceIterator* it) {
    for (;;) {
        switch (it->state) {
        case INSTANCE_ITERATOR_ALL:
            return it->roomCursor;
        case INSTANCE_ITERATOR_FAMILY:
            if (it->familyCursor && it->familyCursor->instance) return it->familyCursor->instance;
            Enter(it, INSTANCE_ITERATOR_CHANGED);
            continue;
        case INSTANCE_ITERATOR_CHANGED:
            for (; it->position < Runner_ChangedInstanceCount(); ++it->position) {
                CInstance* instance = Runner_ChangedInstanceAt(it->position);
                if (Instance_IsOfObject(instance, it->target)) return instance;
            }
            Enter(it, INSTANCE_ITERATOR_PENDING);
            continue;
        case INSTANCE_ITERATOR_PENDING:
            // Activated during this step: still in the deactivated list until the lists change.
            for (; it->position < Runner_PendingInstanceCount(); ++it->position) {
                CInstance* instance = Runner_PendingInstanceAt(it->position);
                if ((instance->m_Instflags & INSTFLAG_IN_DEACTIVATED_LIST) &&
                    Instance_IsOfObject(instance, it->target)) {
                    return instance;
                }
            }
            Enter(it, INSTANCE_ITERATOR_DEACTIVATED);
            continue;
        case INSTANCE_ITERATOR_DEACTIVATED:
            if (it->includeDeactivated && CurrentRoom) {
                for (CInstance* i = AsInstance(it->deactivatedCursor); i; i = i->m_pNext) {
                    if (!Instance_IsOfObject(i, it->target)) continue;
                    it->deactivatedCursor = i;
                    return i;
                }
            }
            it->state = INSTANCE_ITERATOR_FINISHED;
            return nullptr;
        default:
            return nullptr;
        }
    }
}

void InstanceIteration_Advance(InstanceIterator* it) {
    switch (it->state) {
    case INSTANCE_ITERATOR_ALL:
        if (it->roomCursor) it->roomCursor = AsInstance(it->roomCursor)->m_pNext;
        return;
    case INSTANCE_ITERATOR_FAMILY:
        if (it->familyCursor) it->familyCursor = it->familyCursor->next;
        if (!it->familyCursor || !it->familyCursor->instance) Enter(it, INSTANCE_ITERATOR_CHANGED);
        return;
    case INSTANCE_ITERATOR_CHANGED:
        if (++it->position >= Runner_ChangedInstanceCount()) Enter(it, INSTANCE_ITERATOR_PENDING);
        return;
    case INSTANCE_ITERATOR_PENDING:
        if (++it->position >= Runner_PendingInstanceCount()) Enter(it, INSTANCE_ITERATOR_DEACTIVATED);
        return;
    case INSTANCE_ITERATOR_DEACTIVATED:
        if (it->deactivatedCursor) it->deactivatedCursor = AsInstance(it->deactivatedCursor)->m_pNext;
        return;
    default:
        return;
    }
}

bool InstanceIteration_Excluded(const BRObjectBase* instance) {
    return (static_cast<const CInstance*>(instance)->m_Instflags & INSTFLAG_EVENT_EXCLUDED) != 0;
}
