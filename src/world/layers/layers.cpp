#include "world/layers/layers.h"

#include <strings.h>

#include "world/instance.h"
#include "world/layers/layer_gc_proxy.h"
#include "world/layers/layer_ids.h"
#include "world/layers/layer_pools.h"
#include "world/layers/layer_runtime.h"
#include "world/room.h"

namespace {

// A joining layer goes before the first layer L for which (it is a UI layer or L is a room layer)
// and (L is deeper, or it is a UI layer and L a room layer); so equal depths keep their age order.
RoomLayer* FollowerOf(const CRoom* room, const RoomLayer* layer) {
    const bool isRoom = !layer->IsUILayer();
    for (RoomLayer* l = room->m_layersFirst; l; l = l->next) {
        const bool lIsRoom = !l->IsUILayer();
        if ((!isRoom || lIsRoom) && (l->depth > layer->depth || (!isRoom && lIsRoom))) return l;
    }
    return nullptr;
}

void LinkBefore(CRoom* room, RoomLayer* layer, RoomLayer* before) {
    layer->next = before;
    layer->prev = before ? before->prev : room->m_layersLast;
    (layer->prev ? layer->prev->next : room->m_layersFirst) = layer;
    (before ? before->prev : room->m_layersLast) = layer;
    ++room->m_layerCount;
}

void LinkElementAfter(RoomLayer* layer, LayerElement* element, LayerElement* after) {
    element->prev = after;
    element->next = after ? after->next : layer->first;
    (element->next ? element->next->prev : layer->last) = element;
    (after ? after->next : layer->first) = element;
}

// An instance element of an instance not in the room's deactivated list (or of no instance).
bool IsActiveInstanceElement(const LayerElement* e) {
    if (e->type != LAYER_ELEMENT_INSTANCE) return false;
    const CInstance* instance = static_cast<const LayerInstanceElement*>(e)->instance;
    return !instance || !(instance->m_Instflags & INSTFLAG_IN_DEACTIVATED_LIST);
}

} // namespace

// --- layers ------------------------------------------------------------------------------------------

RoomLayer* Layer_CreateLayer(CRoom* room, int32_t depth, const char* name, int32_t kind) {
    RoomLayer* layer = LayerPool::Take();
    layer->id = Layer_TakeLayerId();
    layer->depth = depth;
    layer->automatic = false;
    layer->kind = kind;
    layer->name = LayerText_Copy(name);
    if (room) Layer_LinkLayer(room, layer);
    return layer;
}

RoomLayer* Layer_CreateAutomaticLayer(CRoom* room, int32_t depth) {
    RoomLayer* layer = Layer_CreateLayer(nullptr, depth, nullptr, LAYER_KIND_ROOM);
    layer->automatic = true;
    if (room) Layer_LinkLayer(room, layer);
    return layer;
}

void Layer_LinkLayer(CRoom* room, RoomLayer* layer) {
    if (!room || !layer) return;
    LinkBefore(room, layer, FollowerOf(room, layer));
    room->m_layerMap.Insert(layer->id, layer);
}

void Layer_AppendLayer(CRoom* room, RoomLayer* layer) {
    if (!room || !layer) return;
    LinkBefore(room, layer, nullptr);
    room->m_layerMap.Insert(layer->id, layer);
}

void Layer_MoveLayer(CRoom* room, RoomLayer* layer, RoomLayer* before) {
    if (!room || !layer || layer == before) return;
    (layer->prev ? layer->prev->next : room->m_layersFirst) = layer->next;
    (layer->next ? layer->next->prev : room->m_layersLast) = layer->prev;
    --room->m_layerCount;
    LinkBefore(room, layer, before);
}

void Layer_UnlinkLayer(CRoom* room, RoomLayer* layer) {
    if (!room || !layer) return;
    (layer->prev ? layer->prev->next : room->m_layersFirst) = layer->next;
    (layer->next ? layer->next->prev : room->m_layersLast) = layer->prev;
    layer->next = layer->prev = nullptr;
    --room->m_layerCount;
    // Only the layer under its own id: a room may briefly hold another record with the same id.
    if (RoomLayer** mapped = room->m_layerMap.Find(layer->id); mapped && *mapped == layer)
        room->m_layerMap.Remove(layer->id);
}

void Layer_DestroyRecord(RoomLayer* layer) {
    if (!layer) return;
    if (layer->name && !IsWadPointer(layer->name)) delete[] layer->name;
    LayerEffectInfo_Free(layer->effectInfo);
    if (layer->proxy) Layer_GCProxy_Release(layer->proxy);
    RValue_Release(&layer->beginScript);
    RValue_Release(&layer->endScript);
    RValue_Release(&layer->effect);
    LayerPool::Return(layer);
}

// --- elements ----------------------------------------------------------------------------------------

void Layer_InsertElement(CRoom* room, RoomLayer* layer, LayerElement* element, bool atEnd) {
    if (!room || !layer || !element) return;
    if (atEnd) {
        LinkElementAfter(layer, element, layer->last);
    } else if (layer->kind == LAYER_KIND_ROOM) {
        LayerElement* after = nullptr;
        if (element->type != LAYER_ELEMENT_INSTANCE) {
            // After the leading run of active instance elements: newer elements before older ones.
            for (LayerElement* e = layer->first; e && IsActiveInstanceElement(e); e = e->next) after = e;
        }
        LinkElementAfter(layer, element, after);
    } else {
        LayerElement* after = nullptr;
        for (LayerElement* e = layer->first; e && e->order >= element->order; e = e->next) after = e;
        LinkElementAfter(layer, element, after);
    }
    ++layer->elementCount;
    element->layer = layer;
    room->m_elementMap.Insert(element->id, element);
    if (element->type == LAYER_ELEMENT_INSTANCE)
        room->m_instanceElementMap.Insert(static_cast<LayerInstanceElement*>(element)->inst_id, element);
}

void Layer_UnlinkElement(LayerElement* element) {
    RoomLayer* layer = element ? element->layer : nullptr;
    if (!layer) return;
    (element->prev ? element->prev->next : layer->first) = element->next;
    (element->next ? element->next->prev : layer->last) = element->prev;
    element->next = element->prev = nullptr;
    --layer->elementCount;
}

int32_t Layer_AddElement(CRoom* room, RoomLayer* layer, LayerElement* element, bool start) {
    if (!room || !layer || !element) return -1;
    const int32_t id = element->id = Layer_TakeElementId();
    Layer_InsertElement(room, layer, element, false);
    // Read before the start: a sequence's create event may remove the element.
    if (start) Layer_InitElementRuntime(room, layer, element);
    return id;
}

int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, LayerElement* element, bool start,
                                bool makeLayer) {
    if (!room || !element) return -1;
    RoomLayer* layer = Layer_FindLayerAtDepth(room, depth, makeLayer);
    if (!layer) {
        if (!makeLayer) return -1;
        layer = Layer_CreateAutomaticLayer(room, depth);
    }
    return Layer_AddElement(room, layer, element, start);
}

// --- lookups -----------------------------------------------------------------------------------------

RoomLayer* Layer_FindLayerById(const CRoom* room, int32_t id) {
    if (!room) return nullptr;
    RoomLayer* const* found = room->m_layerMap.Find(id);
    return found ? *found : nullptr;
}

RoomLayer* Layer_FindLayerByName(const CRoom* room, const char* name) {
    if (!room || !name) return nullptr;
    for (RoomLayer* l = room->m_layersFirst; l; l = l->next) {
        if (l->name && strcasecmp(l->name, name) == 0) return l;
    }
    return nullptr;
}

RoomLayer* Layer_FindLayerAtDepth(const CRoom* room, int32_t depth, bool automaticOnly) {
    if (!room) return nullptr;
    for (RoomLayer* l = room->m_layersFirst; l && l->depth <= depth; l = l->next) {
        if (l->depth == depth && (!automaticOnly || l->automatic)) return l;
    }
    return nullptr;
}

LayerElement* Layer_FindElement(CRoom* room, int32_t id, RoomLayer** layerOut) {
    if (!room) return nullptr;
    LayerElement* element = room->m_lastElementFound;
    if (!element || element->id != id) {
        LayerElement* const* found = room->m_elementMap.Find(id);
        element = found ? *found : nullptr;
        if (element) room->m_lastElementFound = element;
    }
    if (element && layerOut) *layerOut = element->layer;
    return element;
}

LayerElement* Layer_FindInstanceElement(const CHashMapInt<LayerElement*>& map, int32_t instanceId) {
    LayerElement* const* found = map.Find(instanceId);
    return found ? *found : nullptr;
}

int32_t Layer_GetInstanceLayerId(const CRoom* room, int32_t instanceId) {
    if (!room) return -1;
    const LayerElement* element = Layer_FindInstanceElement(room->m_instanceElementMap, instanceId);
    return element && element->layer ? element->layer->id : -1;
}
