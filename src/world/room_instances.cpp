// Instances in a room: creating them, adding existing ones, taking them out, and the deferred
// deletion of marked instances between stages.
#include <vector>

#include "runtime/collector.h"
#include "runtime/error_report.h"
#include "world/collision_lists.h"
#include "world/deferred_changes.h"
#include "world/event/event.h"
#include "world/event/perform_event.h"
#include "world/instance.h"
#include "world/instance_list.h"
#include "world/instance_map.h"
#include "world/object_type.h"
#include "world/rollback_hooks.h"
#include "world/room.h"

uint64_t g_RoomListVersion = 0;

namespace {

void Append(RoomInstanceList& list, CInstance* instance) {
    ++g_RoomListVersion;
    instance->m_pNext = nullptr;
    instance->m_pPrev = list.last;
    (list.last ? list.last->m_pNext : list.first) = instance;
    list.last = instance;
    ++list.count;
}

void Prepend(RoomInstanceList& list, CInstance* instance) {
    ++g_RoomListVersion;
    instance->m_pPrev = nullptr;
    instance->m_pNext = list.first;
    (list.first ? list.first->m_pPrev : list.last) = instance;
    list.first = instance;
    ++list.count;
}

void Unlink(RoomInstanceList& list, CInstance* instance) {
    ++g_RoomListVersion;
    (instance->m_pPrev ? instance->m_pPrev->m_pNext : list.first) = instance->m_pNext;
    (instance->m_pNext ? instance->m_pNext->m_pPrev : list.last) = instance->m_pPrev;
    instance->m_pNext = instance->m_pPrev = nullptr;
    --list.count;
}

bool Holds(const RoomInstanceList& list, const CInstance* instance) {
    for (const CInstance* i = list.first; i; i = i->m_pNext) {
        if (i == instance) return true;
    }
    return false;
}

// Frees an instance that has left its room: the collector takes it when it is on.
void Dispose(CInstance* instance) {
    if (!GC_IsEnabled()) delete instance;
}

// Sets the object's participant flag when an ancestor takes part in collisions.
void InheritCollisionParticipation(CObjectType* object) {
    if (!object || (object->m_flags & OBJECT_FLAGS_TAKES_PART)) return;
    for (CObjectType* a = object->m_pParent; a; a = a->m_pParent) {
        if (a->m_flags & OBJECT_FLAGS_TAKES_PART) {
            object->m_flags |= OBJECT_FLAG_COLLISION_PARTICIPANT;
            return;
        }
    }
}

} // namespace

// --- the lists ---------------------------------------------------------------------------------------

void CRoom::LinkActive(CInstance* instance) {
    Append(m_active, instance);
    instance->m_Instflags &= ~INSTFLAG_IN_DEACTIVATED_LIST;
    instance->m_pRoom = this;
}

void CRoom::LinkActiveFront(CInstance* instance) {
    Prepend(m_active, instance);
    instance->m_Instflags &= ~INSTFLAG_IN_DEACTIVATED_LIST;
    instance->m_pRoom = this;
}

void CRoom::LinkDeactivated(CInstance* instance) {
    Append(m_deactivated, instance);
    instance->m_Instflags |= INSTFLAG_IN_DEACTIVATED_LIST;
    instance->m_pRoom = this;
}

void CRoom::LinkDeactivatedFront(CInstance* instance) {
    Prepend(m_deactivated, instance);
    instance->m_Instflags |= INSTFLAG_IN_DEACTIVATED_LIST;
    instance->m_pRoom = this;
}

void CRoom::UnlinkFromList(CInstance* instance) {
    if (instance->m_pRoom != this) return;
    // The mark, not the deactivated flag, names the list: an instance deactivated during a stage
    // is still in the active list until the lists are brought up to date.
    Unlink(instance->m_Instflags & INSTFLAG_IN_DEACTIVATED_LIST ? m_deactivated : m_active, instance);
    instance->m_Instflags &= ~INSTFLAG_IN_DEACTIVATED_LIST;
    instance->m_pRoom = nullptr;
}

CInstance* CRoom::FindActiveInstance(int32_t id) const {
    for (CInstance* i = m_active.first; i; i = i->m_pNext) {
        if (i->id == id) return i;
    }
    return nullptr;
}

// --- creating and adding ---------------------------------------------------------------------------------

CInstance* CRoom::CreateInstanceAtDepth(float x, float y, int32_t depth, int32_t objectIndex) {
    auto* instance = new CInstance(x, y, Room_NextInstanceId(), objectIndex, true);
    if ((instance->m_Instflags & INSTFLAG_MANAGED) && g_RollbackHooks.managedCreationForbidden &&
        g_RollbackHooks.managedCreationForbidden())
        ReportRuntimeError("Unable to create managed object during draw or destroy event and before the "
                           "rollback start event. %s",
                           "No error");
    instance->i_depth = static_cast<float>(depth);
    instance->BuildPhysicsFixture(this);
    if (GC_IsEnabled()) GlobalObjectContainer_Add(instance);
    LinkActive(instance);
    Instance_AddToIdMap(instance);
    AddInstanceToLayer(instance);
    InheritCollisionParticipation(instance->m_pObject);
    Instance_CollisionSetup(instance);
    return instance;
}

CInstance* CRoom::CreateInstance(float x, float y, int32_t objectIndex) {
    auto* instance = new CInstance(x, y, Room_NextInstanceId(), objectIndex, true);
    instance->BuildPhysicsFixture(this);
    if (GC_IsEnabled()) GlobalObjectContainer_Add(instance);
    LinkActive(instance);
    Instance_AddToIdMap(instance);
    AddInstanceToLayer(instance);
    InheritCollisionParticipation(instance->m_pObject);
    Instance_CollisionSetup(instance);
    return instance;
}

void CRoom::AddInstance(CInstance* instance) {
    if (GC_IsEnabled()) GlobalObjectContainer_Add(instance);
    LinkActive(instance);
    Instance_AddToIdMap(instance);
    AddInstanceToLayer(instance);
    InheritCollisionParticipation(instance->m_pObject);
    Instance_CollisionSetup(instance);
}

// --- taking out ----------------------------------------------------------------------------------------

void CRoom::RemoveInstance(CInstance* instance, bool forget, bool offLayer, bool verify) {
    if (forget || offLayer) RemoveInstanceFromLayer(instance);
    Instance_RemoveFromIdMap(instance);
    // Detached whether or not the collector is on: a released instance must leave its object's
    // lists either way (it rejoins them in the next room).
    instance->DetachFromRoom();
    if (forget && GC_IsEnabled()) GlobalObjectContainer_Remove(instance);
    if (instance->m_pRoom != this) return;
    if (verify &&
        !Holds(instance->m_Instflags & INSTFLAG_IN_DEACTIVATED_LIST ? m_deactivated : m_active, instance))
        return;
    UnlinkFromList(instance);
    // Only a forgotten instance dies here; a released one lives on outside the room.
    if (forget) Dispose(instance);
}

void CRoom::ReleaseInstance(CInstance* instance, bool offLayer) {
    CObjectType* object = instance->m_pObject;
    RemoveInstance(instance, false, offLayer && !(instance->m_Instflags & INSTFLAG_UI_LAYER), true);
    instance->m_pObject = object;
}

void CRoom::UnlinkInstance(CInstance* instance) {
    if (instance->m_pRoom != this) return;
    UnlinkFromList(instance);
    if (GC_IsEnabled()) GlobalObjectContainer_Remove(instance);
}

namespace {

// Takes every instance of a list out of the room (off its layer, out of the id map and the
// deferred lists, detached), skipping UI-layer instances when asked.
void DeleteList(CRoom* room, RoomInstanceList& list, bool keepUILayerInstances, bool managedOnly) {
    for (CInstance* instance = list.first; instance;) {
        CInstance* next = instance->m_pNext;
        const bool keep = (keepUILayerInstances && (instance->m_Instflags & INSTFLAG_UI_LAYER)) ||
                          (managedOnly && !(instance->m_Instflags & INSTFLAG_MANAGED));
        if (!keep) {
            if (managedOnly) instance->m_Instflags &= ~INSTFLAG_PERSISTENT;
            room->RemoveInstanceFromLayer(instance);
            Instance_RemoveFromIdMap(instance);
            instance->DetachFromRoom(); // with the deferred lists and the collision tree
            room->UnlinkFromList(instance);
            if (GC_IsEnabled()) GlobalObjectContainer_Remove(instance);
            Dispose(instance);
        }
        instance = next;
    }
}

} // namespace

void CRoom::DeleteActiveInstances(bool keepUILayerInstances) {
    DeleteList(this, m_active, keepUILayerInstances, false);
}
void CRoom::DeleteDeactivatedInstances(bool keepUILayerInstances) {
    DeleteList(this, m_deactivated, keepUILayerInstances, false);
}
void CRoom::RemoveManagedInstances() {
    DeleteList(this, m_active, false, true);
}

void CRoom::RemoveMarkedInstances(bool all) {
    const RollbackHooks& rollback = g_RollbackHooks;
    const int64_t frame = rollback.frame ? rollback.frame() : 0;
    const int64_t confirmed = rollback.confirmedFrame ? rollback.confirmedFrame() : 0;
    const int64_t threshold = all ? frame + 1 : confirmed;
    if (rollback.pendingCleanups && rollback.pendingCleanups() > 0) {
        for (CInstance* instance = m_active.first; instance; instance = instance->m_pNext) {
            if (!(instance->m_Instflags & INSTFLAG_ROLLBACK_DESTROYED) ||
                instance->m_rollbackDestroyFrame >= threshold)
                continue;
            if (instance->m_Instflags & INSTFLAG_ROLLBACK_DESTROY_EVENT) {
                instance->Destroy();
            } else {
                PerformEventGuarded(instance, instance, EVENT_CLEANUP, 0);
                instance->m_Instflags |= INSTFLAG_MARKED;
                ++g_MarkedInstanceCount;
            }
            if (rollback.cleanupDone) rollback.cleanupDone();
        }
    }
    const int32_t n = g_MarkedInstanceCount;
    // Many removals: one rebuild of the trees instead of one removal per instance.
    if (n > 250) CollisionTrees_Free();
    if (n > 0) {
        for (RoomInstanceList* list : {&m_active, &m_deactivated}) {
            for (CInstance* instance = list->first; instance && g_MarkedInstanceCount > 0;) {
                CInstance* next = instance->m_pNext;
                if (instance->m_Instflags & INSTFLAG_MARKED) {
                    RemoveInstanceFromLayer(instance);
                    Instance_RemoveFromIdMap(instance);
                    instance->DetachFromRoom();
                    UnlinkFromList(instance);
                    if (GC_IsEnabled()) GlobalObjectContainer_Remove(instance);
                    Dispose(instance);
                    --g_MarkedInstanceCount;
                }
                instance = next;
            }
        }
    }
    if (n > 250) CollisionTree_Rebuild(false);
    g_MarkedInstanceCount = 0;
}
