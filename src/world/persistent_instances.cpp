#include "world/persistent_instances.h"

#include <string>
#include <vector>

#include "runtime/collector.h"
#include "runtime/conversions.h"
#include "runtime/object_base.h"
#include "world/deferred_changes.h"
#include "world/instance.h"
#include "world/instance_map.h"
#include "world/layers/layers.h"
#include "world/object_type.h"
#include "world/room.h"

namespace {

struct Carried {
    CInstance* instance;
    bool hasLayerName;
    std::string layerName;
};

std::vector<Carried>& List() {
    static std::vector<Carried>* list = new std::vector<Carried>(); // lives for the process
    return *list;
}

// Gone from the game: the collector takes it, or it is deleted while the collector is off. It is
// in no object's lists, and its object may be gone before the collector frees it.
void Drop(CInstance* instance) {
    instance->m_pObject = nullptr;
    GlobalObjectContainer_Remove(instance);
    if (!GC_IsEnabled()) delete instance;
}

// An instance carried off a room layer leaves that room's layer for the layer of its saved name in
// the new room (made at its depth when missing), else the layer of its depth. A UI-layer instance
// keeps its layer, which comes into the new room with it.
void PlaceOnNamedLayer(CRoom* room, const Carried& c) {
    CInstance* instance = c.instance;
    if (instance->m_Instflags & INSTFLAG_UI_LAYER) return;
    instance->m_Instflags &= ~(INSTFLAG_ON_LAYER | INSTFLAG_SCREEN_UI_LAYER);
    instance->m_layerId = -1;
    if (!c.hasLayerName) return;
    const RoomLayer* layer = Layer_FindLayerByName(room, c.layerName.c_str());
    if (!layer)
        layer = Layer_CreateLayer(room, Real_TruncToInt32(instance->i_depth), c.layerName.c_str(),
                                  LAYER_KIND_ROOM);
    instance->m_layerId = layer->id;
}

} // namespace

void Runner_AddPersistent(CInstance* instance) {
    // The name of its layer, unless the runner made that layer for a depth.
    const RoomLayer* layer = (instance->m_Instflags & INSTFLAG_ON_LAYER)
                                 ? Layer_FindLayerById(CurrentRoom, instance->m_layerId)
                                 : nullptr;
    const bool named = layer && !layer->automatic && layer->name;
    List().push_back(Carried{instance, named, named ? std::string(layer->name) : std::string()});
}

void Runner_CollectPersistent(bool roomEnding) {
    CRoom* room = CurrentRoom;
    if (!room) return;
    List().clear();
    for (CInstance* instance = room->m_active.first; instance; instance = instance->m_pNext) {
        instance->DestroyPhysicsBody();
        const uint32_t flags = instance->m_Instflags;
        const bool carried =
            (flags & INSTFLAG_UI_LAYER) ||
            (roomEnding && !(flags & INSTFLAG_EVENT_EXCLUDED) && (flags & INSTFLAG_PERSISTENT));
        if (carried) Runner_AddPersistent(instance);
    }
    for (CInstance* instance = room->m_deactivated.first; instance; instance = instance->m_pNext) {
        instance->DestroyPhysicsBody();
        if (instance->m_Instflags & INSTFLAG_UI_LAYER) Runner_AddPersistent(instance);
    }
    // A persistent room stays: its carried-over instances must not be held twice.
    if (room->m_persistent) {
        for (const Carried& c : List()) room->ReleaseInstance(c.instance, false);
    }
    Runner_ApplyDeferredChanges();
    Runner_RemoveMarkedInstances();
}

void Runner_RestorePersistent() {
    CRoom* room = CurrentRoom;
    if (!room) return;
    for (const Carried& c : List()) {
        CInstance* instance = c.instance;
        PlaceOnNamedLayer(room, c);
        // The instance of the same id the room already holds takes the carried state.
        if (CInstance* same = room->FindActiveInstance(instance->id); same && same != instance) {
            same->CopyFrom(instance, true);
            same->RecreatePhysicsFixture(room);
            same->m_Instflags |= INSTFLAG_ALREADY_CREATED;
            room->AddInstanceToLayer(same);
            Drop(instance);
            continue;
        }
        const bool deactivated = instance->m_Instflags & INSTFLAG_DEACTIVATED;
        if (instance->m_pObject && !deactivated) instance->m_pObject->AddInstance(instance);
        instance->m_Instflags |= INSTFLAG_ALREADY_CREATED | INSTFLAG_CREATE_STARTED;
        instance->MarkBBoxDirty();
        if ((instance->m_Instflags & INSTFLAG_UI_LAYER) && deactivated)
            room->LinkDeactivatedFront(instance);
        else
            room->LinkActiveFront(instance);
        Instance_AddToIdMap(instance);
        instance->BuildPhysicsFixture(room);
        room->AddInstanceToLayer(instance);
    }
    List().clear();
}

void Runner_ClearPersistent() {
    for (const Carried& c : List()) Drop(c.instance);
    List().clear();
}

void Runner_DropPersistentInstances() {
    std::vector<Carried> kept;
    for (const Carried& c : List()) {
        if (c.instance->m_Instflags & INSTFLAG_PERSISTENT)
            Drop(c.instance);
        else
            kept.push_back(c);
    }
    List().swap(kept);
}

int32_t Runner_PersistentCount() {
    return static_cast<int32_t>(List().size());
}
CInstance* Runner_PersistentAt(int32_t index) {
    return List()[static_cast<size_t>(index)].instance;
}
const char* Runner_PersistentLayerName(int32_t index) {
    const Carried& c = List()[static_cast<size_t>(index)];
    return c.hasLayerName ? c.layerName.c_str() : nullptr;
}
