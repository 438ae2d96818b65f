#include "world/layers/layer_removal.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "runtime/error_report.h"
#include "world/instance.h"
#include "world/instance_map.h"
#include "world/layers/layer_pools.h"
#include "world/layers/layer_records.h"
#include "world/layers/layer_runtime.h"
#include "world/layers/layers.h"
#include "world/room.h"

namespace {

constexpr uint32_t kLayerFlags = INSTFLAG_ON_LAYER | INSTFLAG_UI_LAYER | INSTFLAG_SCREEN_UI_LAYER;
// The instance id that removal never destroys.
constexpr int32_t kNeverDestroyedId = -14;
constexpr int32_t kNoInstance = INT32_MIN;

// The held UI layers, linked through their own next and prev; added at the end, taken from the end.
struct PendingLayers {
    RoomLayer* first = nullptr;
    RoomLayer* last = nullptr;
    int32_t count = 0;
};
PendingLayers g_Pending;

std::vector<LayerElement*>& PendingRemovals() {
    static auto* list = new std::vector<LayerElement*>(); // lives for the process
    return *list;
}

void HoldLayer(RoomLayer* layer) {
    layer->next = nullptr;
    layer->prev = g_Pending.last;
    (g_Pending.last ? g_Pending.last->next : g_Pending.first) = layer;
    g_Pending.last = layer;
    ++g_Pending.count;
}

RoomLayer* TakeLastHeld() {
    RoomLayer* layer = g_Pending.last;
    if (!layer) return nullptr;
    g_Pending.last = layer->prev;
    (g_Pending.last ? g_Pending.last->next : g_Pending.first) = nullptr;
    layer->next = layer->prev = nullptr;
    --g_Pending.count;
    return layer;
}

void Unmap(CHashMapInt<LayerElement*>& map, int32_t key, const LayerElement* element) {
    if (LayerElement** mapped = map.Find(key); mapped && *mapped == element) map.Remove(key);
}

// Takes a layer's elements out of the room's maps (the layer leaves the room with them).
void UnmapElements(CRoom* room, const RoomLayer* layer) {
    for (LayerElement* e = layer->first; e; e = e->next) {
        Unmap(room->m_elementMap, e->id, e);
        if (e->type == LAYER_ELEMENT_INSTANCE)
            Unmap(room->m_instanceElementMap, static_cast<LayerInstanceElement*>(e)->inst_id, e);
        if (room->m_lastElementFound == e) room->m_lastElementFound = nullptr;
    }
}

// Frees every element of a room layer and the layer itself (no instance destroyed).
void FreeLayer(CRoom* room, RoomLayer* layer) {
    while (layer->first) {
        if (!Layer_FreeElement(room, layer, layer->first, false, true)) {
            // An element of unknown type cannot go back to a pool; it is dropped with the layer.
            LayerElement* lost = layer->first;
            Unmap(room->m_elementMap, lost->id, lost);
            Layer_UnlinkElement(lost);
        }
    }
    Layer_UnlinkLayer(room, layer);
    Layer_DestroyRecord(layer);
}

void ResetMaps(CRoom* room) {
    // Emptied and given small storage again: a lookup before the next copy finds nothing.
    room->m_layerMap.Destroy();
    room->m_layerMap.Rehash(8);
    room->m_elementMap.Destroy();
    room->m_elementMap.Rehash(8);
    room->m_instanceElementMap.Destroy();
    room->m_instanceElementMap.Rehash(8);
    room->m_lastElementFound = nullptr;
}

// The destroy path (Destroy and CleanUp events) of the live instance with the id, unless it is
// deactivated or already marked.
void DestroyById(int32_t id) {
    CInstance* instance = Instance_FindById(id);
    if (instance && !(instance->m_Instflags & (INSTFLAG_DEACTIVATED | INSTFLAG_MARKED))) instance->Destroy();
}

void Unmark(LayerElement* element) {
    if (!(element->type & LAYER_ELEMENT_REMOVAL_PENDING)) return;
    element->type &= ~LAYER_ELEMENT_REMOVAL_PENDING;
    std::vector<LayerElement*>& set = PendingRemovals();
    set.erase(std::remove(set.begin(), set.end(), element), set.end());
}

} // namespace

namespace {

// Layer_FreeElement; without a room (a held layer being discarded) no map is touched.
bool FreeElement(CRoom* room, LayerElement* element, bool destroyInstance, bool unmark) {
    int32_t destroyId = kNoInstance;
    if (unmark) Unmark(element);
    if (room) {
        Unmap(room->m_elementMap, element->id, element);
        if (room->m_lastElementFound == element) room->m_lastElementFound = nullptr;
    }
    Layer_FreeElementRuntime(room, element);
    switch (element->type) {
    case LAYER_ELEMENT_BACKGROUND:
        break; // the record goes with the element
    case LAYER_ELEMENT_INSTANCE: {
        auto* e = static_cast<LayerInstanceElement*>(element);
        if (room) Unmap(room->m_instanceElementMap, e->inst_id, e);
        if (CInstance* instance = e->instance) {
            // The screen-space mark stays as it was.
            instance->m_Instflags &= ~(INSTFLAG_ON_LAYER | INSTFLAG_UI_LAYER);
            instance->m_layerId = -1;
        }
        if (destroyInstance && e->inst_id != kNeverDestroyedId) destroyId = e->inst_id;
        break;
    }
    case LAYER_ELEMENT_TILELIST: {
        auto* e = static_cast<LayerTileListElement*>(element);
        if (e->tileSet) {
            delete[] e->tileSet->records;
            delete e->tileSet;
            e->tileSet = nullptr;
        }
        for (TileBlock* block = e->firstBlock; block;) {
            TileBlock* next = block->next;
            TileBlockPool_Return(block);
            block = next;
        }
        e->firstBlock = e->lastBlock = nullptr;
        e->blockCount = 0;
        break;
    }
    case LAYER_ELEMENT_TILEMAP: {
        auto* e = static_cast<TilemapElement*>(element);
        if (e->cells && !IsWadPointer(e->cells)) delete[] e->cells;
        e->cells = nullptr;
        break;
    }
    case LAYER_ELEMENT_TEXT: {
        auto* e = static_cast<LayerTextElement*>(element);
        LayerText_Free(e->text);
        e->text = nullptr;
        break;
    }
    case LAYER_ELEMENT_SPRITE:
    case LAYER_ELEMENT_PARTICLE:
    case LAYER_ELEMENT_TILE:
    case LAYER_ELEMENT_SEQUENCE:
        break; // a particle system or sequence instance is its own code's
    default:
        ReportRuntimeError("Trying to remove layer element of unknown type: %d\n",
                           static_cast<int32_t>(element->type));
        return false;
    }
    if (element->layer) Layer_UnlinkElement(element);
    ElementPool::Return(element);
    // Last: the Destroy event may change this layer (destroy it, free or move its elements), and
    // finds the element gone already.
    if (destroyId != kNoInstance) DestroyById(destroyId);
    return true;
}

} // namespace

// The element's own layer link is used; the layer argument names the same layer.
bool Layer_FreeElement(CRoom* room, RoomLayer*, LayerElement* element, bool destroyInstance, bool unmark) {
    if (!room || !element) return false;
    return FreeElement(room, element, destroyInstance, unmark);
}

void Layer_RemoveElement(CRoom* room, int32_t id, bool destroyEmptyLayer, bool destroyInstance, bool unmark) {
    if (LayerElement* element = Layer_FindElement(room, id))
        Layer_RemoveElementDirect(room, element, destroyEmptyLayer, destroyInstance, unmark);
}

void Layer_RemoveElementDirect(CRoom* room, LayerElement* element, bool destroyEmptyLayer,
                               bool destroyInstance, bool unmark) {
    if (!room || !element) return;
    const int32_t layerId = element->layer ? element->layer->id : -1;
    if (!Layer_FreeElement(room, element->layer, element, destroyInstance, unmark)) return;
    // Found again: a Destroy event may have destroyed the layer meanwhile.
    RoomLayer* layer = destroyEmptyLayer ? Layer_FindLayerById(room, layerId) : nullptr;
    if (layer && layer->automatic && layer->elementCount == 0) Layer_DestroyLayer(room, layer->id);
}

void CRoom::RemoveInstanceFromLayer(CInstance* instance) {
    if (!instance || !(instance->m_Instflags & INSTFLAG_ON_LAYER)) return;
    if (RoomLayer* layer = Layer_FindLayerById(this, instance->m_layerId)) {
        Layer_RemoveInstance(this, layer, instance);
        return;
    }
    instance->m_layerId = -1;
    instance->m_Instflags &= ~kLayerFlags;
}

void Layer_RemoveInstance(CRoom* room, RoomLayer* layer, CInstance* instance) {
    if (!room || !layer || !instance || !(instance->m_Instflags & INSTFLAG_ON_LAYER)) return;
    auto* element = static_cast<LayerInstanceElement*>(
        Layer_FindInstanceElement(room->m_instanceElementMap, instance->id));
    if (!element || !element->layer) return;
    if (element->layer != layer) {
        ReportWarning("Layer system integrity compromised, instance %d not on layer %d\n", instance->id,
                      layer->id);
        return;
    }
    Unmap(room->m_elementMap, element->id, element);
    Unmap(room->m_instanceElementMap, instance->id, element);
    Layer_UnlinkElement(element);
    if (room->m_lastElementFound == element) room->m_lastElementFound = nullptr;
    ElementPool::ReturnInstanceElement(element);
    instance->m_Instflags &= ~kLayerFlags;
    instance->m_layerId = -1;
    if (layer->automatic && layer->elementCount == 0) Layer_DestroyLayer(room, layer->id);
}

void Layer_DestroyLayer(CRoom* room, int32_t id) {
    RoomLayer* layer = Layer_FindLayerById(room, id);
    if (!layer || layer->deleting) return;
    layer->deleting = true;
    while (layer->first) {
        // Destroy events may free further elements of this layer; the loop takes whatever is first.
        if (!Layer_FreeElement(room, layer, layer->first, true, true)) {
            layer->deleting = false;
            return;
        }
    }
    Layer_UnlinkLayer(room, layer);
    Layer_DestroyRecord(layer);
}

void Layer_RemoveAllLayers(CRoom* room) {
    if (!room) return;
    for (RoomLayer* layer = room->m_layersFirst; layer;) {
        RoomLayer* next = layer->next;
        if (layer->IsUILayer()) {
            Layer_UnlinkLayer(room, layer);
            HoldLayer(layer);
        } else {
            FreeLayer(room, layer);
        }
        layer = next;
    }
    ResetMaps(room);
}

void Layer_FreeRoomLayers(CRoom* room) {
    if (!room) return;
    while (room->m_layersFirst) FreeLayer(room, room->m_layersFirst);
    ResetMaps(room);
}

void Layer_HoldUILayers(CRoom* room) {
    if (!room) return;
    for (RoomLayer* layer = room->m_layersFirst; layer;) {
        RoomLayer* next = layer->next;
        if (layer->IsUILayer()) {
            // Its elements leave this room's maps with it: they may be freed in another room.
            UnmapElements(room, layer);
            Layer_UnlinkLayer(room, layer);
            HoldLayer(layer);
        }
        layer = next;
    }
}

void Layer_FlushPendingLayers(CRoom* room) {
    if (!room) return;
    while (RoomLayer* layer = TakeLastHeld()) {
        Layer_LinkLayer(room, layer);
        for (LayerElement* e = layer->first; e; e = e->next) {
            room->m_elementMap.Insert(e->id, e);
            if (e->type == LAYER_ELEMENT_INSTANCE)
                room->m_instanceElementMap.Insert(static_cast<LayerInstanceElement*>(e)->inst_id, e);
            // Only a sequence element with a live instance is listed (a stopped one joins when it
            // starts again).
            if (e->Type() == LAYER_ELEMENT_SEQUENCE && e->runtimeReady) room->AddSequenceElementId(e->id);
        }
    }
}

int32_t Layer_PendingLayerCount() {
    return g_Pending.count;
}

void Layer_DiscardPendingLayers() {
    while (RoomLayer* layer = TakeLastHeld()) {
        while (layer->first) {
            LayerElement* element = layer->first;
            if (!FreeElement(nullptr, element, false, true)) Layer_UnlinkElement(element);
        }
        Layer_DestroyRecord(layer);
    }
}

// --- deferred removals ----------------------------------------------------------------------------------

void Layer_MarkForRemoval(CRoom* room, LayerElement* element) {
    if (!room || !element) return;
    if (room != CurrentRoom) {
        Layer_RemoveElement(room, element->id, true, false, true);
        return;
    }
    if (element->type & LAYER_ELEMENT_REMOVAL_PENDING) return;
    element->type |= LAYER_ELEMENT_REMOVAL_PENDING;
    PendingRemovals().push_back(element);
}

void Layer_ApplyPendingRemovals(CRoom* room) {
    std::vector<LayerElement*>& set = PendingRemovals();
    if (set.empty()) return;
    std::vector<LayerElement*> taken;
    taken.swap(set);
    for (LayerElement* element : taken) {
        // Freed meanwhile with the unmark flag: no longer marked, nothing to do.
        if (!(element->type & LAYER_ELEMENT_REMOVAL_PENDING)) continue;
        element->type &= ~LAYER_ELEMENT_REMOVAL_PENDING;
        Layer_RemoveElementDirect(room, element, true, false, false);
    }
}

int32_t Layer_PendingRemovalCount() {
    return static_cast<int32_t>(PendingRemovals().size());
}

bool Layer_IsPendingRemoval(const LayerElement* element) {
    return element && (element->type & LAYER_ELEMENT_REMOVAL_PENDING);
}

void Layer_ClearPendingRemovals() {
    for (LayerElement* element : PendingRemovals()) element->type &= ~LAYER_ELEMENT_REMOVAL_PENDING;
    PendingRemovals().clear();
}
