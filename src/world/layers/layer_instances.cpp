#include "world/layers/layer_instances.h"

#include <cmath>

#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "world/instance.h"
#include "world/instance_map.h"
#include "world/layers/layer_ids.h"
#include "world/layers/layer_pools.h"
#include "world/layers/layer_removal.h"
#include "world/layers/layers.h"
#include "world/room.h"

namespace {

constexpr uint32_t kLayerFlags = INSTFLAG_ON_LAYER | INSTFLAG_UI_LAYER | INSTFLAG_SCREEN_UI_LAYER;

int32_t DepthOf(const CInstance* instance) {
    return Real_TruncToInt32(instance->i_depth);
}

// The instance's layer flags and layer id for a layer.
void PutOnLayer(CInstance* instance, const RoomLayer* layer) {
    instance->m_Instflags = (instance->m_Instflags & ~kLayerFlags) | INSTFLAG_ON_LAYER |
                            (layer->kind != LAYER_KIND_ROOM ? INSTFLAG_UI_LAYER : 0) |
                            (layer->kind == LAYER_KIND_SCREEN_UI ? INSTFLAG_SCREEN_UI_LAYER : 0);
    instance->m_layerId = layer->id;
}

// The first automatic layer of the depth, looking until the first deeper layer of any kind; made
// when there is none.
RoomLayer* AutomaticLayerAt(CRoom* room, int32_t depth) {
    for (RoomLayer* l = room->m_layersFirst; l && l->depth <= depth; l = l->next) {
        if (l->depth == depth && l->automatic) return l;
    }
    return Layer_CreateAutomaticLayer(room, depth);
}

bool InDeactivatedList(const LayerElement* e) {
    const CInstance* instance = static_cast<const LayerInstanceElement*>(e)->instance;
    return instance && (instance->m_Instflags & INSTFLAG_IN_DEACTIVATED_LIST);
}
bool IsActiveRun(const LayerElement* e) {
    return e->type == LAYER_ELEMENT_INSTANCE && !InDeactivatedList(e);
}
bool IsDeactivatedRun(const LayerElement* e) {
    return e->type == LAYER_ELEMENT_INSTANCE && InDeactivatedList(e);
}

void AppendElement(RoomLayer* layer, LayerElement* element) {
    element->next = nullptr;
    element->prev = layer->last;
    (layer->last ? layer->last->next : layer->first) = element;
    layer->last = element;
}
void PrependElement(RoomLayer* layer, LayerElement* element) {
    element->prev = nullptr;
    element->next = layer->first;
    (layer->first ? layer->first->prev : layer->last) = element;
    layer->first = element;
}

// A room layer's list as its three runs: active instance elements, the other elements,
// deactivated-list instance elements (head and tail of each, null when empty).
struct Runs {
    LayerElement* head[3] = {};
    LayerElement* tail[3] = {};
};

Runs SplitRuns(const RoomLayer* layer) {
    Runs r;
    LayerElement* lastActive = nullptr;
    for (LayerElement* e = layer->first; e && IsActiveRun(e); e = e->next) lastActive = e;
    LayerElement* firstDeactivated = nullptr;
    for (LayerElement* e = layer->last; e && e != lastActive && IsDeactivatedRun(e); e = e->prev)
        firstDeactivated = e;
    if (lastActive) {
        r.head[0] = layer->first;
        r.tail[0] = lastActive;
    }
    if (firstDeactivated) {
        r.head[2] = firstDeactivated;
        r.tail[2] = layer->last;
    }
    LayerElement* middle = lastActive ? lastActive->next : layer->first;
    if (middle && middle != firstDeactivated) {
        r.head[1] = middle;
        r.tail[1] = firstDeactivated ? firstDeactivated->prev : layer->last;
    }
    return r;
}

// Merges L into S: L's active instance elements, S's, L's other elements, S's, L's deactivated-list
// instance elements, S's. The elements keep their ids and map entries; L is freed.
void Merge(CRoom* room, RoomLayer* from, RoomLayer* into) {
    for (LayerElement* e = from->first; e; e = e->next) {
        if (e->type == LAYER_ELEMENT_INSTANCE) {
            if (CInstance* instance = static_cast<LayerInstanceElement*>(e)->instance)
                instance->m_layerId = into->id;
        }
        e->layer = into;
    }
    const Runs a = SplitRuns(from);
    const Runs b = SplitRuns(into);
    LayerElement* heads[6] = {a.head[0], b.head[0], a.head[1], b.head[1], a.head[2], b.head[2]};
    LayerElement* tails[6] = {a.tail[0], b.tail[0], a.tail[1], b.tail[1], a.tail[2], b.tail[2]};
    into->first = into->last = nullptr;
    for (int i = 0; i < 6; ++i) {
        if (!heads[i]) continue;
        heads[i]->prev = into->last;
        (into->last ? into->last->next : into->first) = heads[i];
        into->last = tails[i];
    }
    if (into->last) into->last->next = nullptr;
    into->elementCount += from->elementCount;
    from->first = from->last = nullptr;
    from->elementCount = 0;
    Layer_UnlinkLayer(room, from);
    Layer_DestroyRecord(from);
}

} // namespace

void CRoom::AddInstanceToLayer(CInstance* instance) {
    if (!instance || (instance->m_Instflags & INSTFLAG_ON_LAYER)) return;
    RoomLayer* layer = instance->m_layerId != -1 ? Layer_FindLayerById(this, instance->m_layerId) : nullptr;
    if (!layer) layer = AutomaticLayerAt(this, DepthOf(instance));
    Layer_AddInstance(this, layer, instance, 0);
}

void Layer_AddInstance(CRoom* room, RoomLayer* layer, CInstance* instance, int32_t order) {
    if (!room || !layer || !instance || (instance->m_Instflags & INSTFLAG_ON_LAYER)) return;
    auto* element = static_cast<LayerInstanceElement*>(
        Layer_FindInstanceElement(room->m_instanceElementMap, instance->id));
    if (element && element->instance) {
        ReportWarning("Attempting to add instance %d multiple times to a layer\n", instance->id);
        return;
    }
    const bool reused = element != nullptr;
    if (!reused) {
        element = ElementPool::Take<LayerInstanceElement>();
        element->id = Layer_TakeElementId();
        element->inst_id = instance->id;
        element->order = order;
    }
    // A reused element keeps its place: the instance joins the layer that holds it.
    const RoomLayer* on = reused && element->layer ? element->layer : layer;
    element->instance = instance;
    PutOnLayer(instance, on);
    instance->i_depth = static_cast<float>(on->depth);
    element->runtimeReady = true;
    if (!reused) {
        Layer_InsertElement(room, layer, element,
                            (instance->m_Instflags & INSTFLAG_IN_DEACTIVATED_LIST) != 0);
    } else if ((instance->m_Instflags & INSTFLAG_DEACTIVATED) && element->layer &&
               element->layer->kind == LAYER_KIND_ROOM) {
        Layer_UnlinkElement(element);
        ++element->layer->elementCount;
        AppendElement(element->layer, element);
    }
}

void Layer_AttachInstanceElement(CRoom* room, RoomLayer* layer, LayerInstanceElement* element) {
    if (!room || !layer || !element || element->inst_id < 0) return;
    CInstance* instance = Instance_FindById(element->inst_id);
    if (!instance) return;
    if ((instance->m_Instflags & INSTFLAG_ON_LAYER) && instance->m_layerId != -1) {
        if (RoomLayer* old = Layer_FindLayerById(room, instance->m_layerId)) {
            for (LayerElement* e = old->first; e; e = e->next) {
                if (e == element || e->type != LAYER_ELEMENT_INSTANCE ||
                    static_cast<LayerInstanceElement*>(e)->instance != instance)
                    continue;
                Layer_UnlinkElement(e);
                if (LayerElement** mapped = room->m_elementMap.Find(e->id); mapped && *mapped == e)
                    room->m_elementMap.Remove(e->id);
                if (room->m_lastElementFound == e) room->m_lastElementFound = nullptr;
                ElementPool::ReturnInstanceElement(static_cast<LayerInstanceElement*>(e));
                break;
            }
        }
    }
    // The map names the element that now holds the instance.
    room->m_instanceElementMap.Insert(element->inst_id, element);
    element->instance = instance;
    PutOnLayer(instance, element->layer ? element->layer : layer);
    element->runtimeReady = true;
}

void Layer_ReorderInstanceElement(CRoom* room, CInstance* instance) {
    if (!room || !instance || !(instance->m_Instflags & INSTFLAG_ON_LAYER)) return;
    const RoomLayer* layer = Layer_FindLayerById(room, instance->m_layerId);
    if (!layer || layer->kind != LAYER_KIND_ROOM) return;
    LayerElement* element = Layer_FindInstanceElement(room->m_instanceElementMap, instance->id);
    if (!element || !element->layer) return;
    RoomLayer* holder = element->layer;
    Layer_UnlinkElement(element);
    ++holder->elementCount;
    element->layer = holder;
    if (instance->m_Instflags & INSTFLAG_DEACTIVATED)
        AppendElement(holder, element);
    else
        PrependElement(holder, element);
}

void Layer_ApplyInstanceDepth(CRoom* room, CInstance* instance) {
    if (!room || !instance || !(instance->m_Instflags & INSTFLAG_ON_LAYER)) return;
    RoomLayer* layer = Layer_FindLayerById(room, instance->m_layerId);
    if (!layer) return;
    const int32_t depth = DepthOf(instance);
    if (depth == layer->depth) return;
    if (std::fabs(instance->i_depth - static_cast<float>(layer->depth)) < 20.0f && layer->automatic &&
        layer->elementCount == 1) {
        // The layer moves with its only instance.
        const LayerElement* element = Layer_FindInstanceElement(room->m_instanceElementMap, instance->id);
        if (element && element == layer->first) Layer_SetDepth(room, layer, depth, true);
        return;
    }
    room->RemoveInstanceFromLayer(instance);
    instance->m_layerId = -1;
    Layer_AddInstance(room, AutomaticLayerAt(room, depth), instance, 0);
}

void Layer_SetDepth(CRoom* room, RoomLayer* layer, int32_t depth, bool merge) {
    if (!room || !layer || depth == layer->depth) return;
    const int32_t oldDepth = layer->depth;
    layer->depth = depth;
    const bool mergeAllowed = merge && layer->automatic;
    auto mergesWith = [&](const RoomLayer* s) { return mergeAllowed && s->automatic && s->depth == depth; };
    if (depth < oldDepth) {
        RoomLayer* s = layer->prev;
        for (; s && s->depth >= depth && s->kind == layer->kind; s = s->prev) {
            if (mergesWith(s)) return Merge(room, layer, s);
        }
        // Just after s, or first when the walk ran off the start.
        RoomLayer* before = s ? s->next : room->m_layersFirst;
        if (before != layer) Layer_MoveLayer(room, layer, before);
    } else {
        RoomLayer* s = layer->next;
        for (; s && s->depth <= depth && s->kind == layer->kind; s = s->next) {
            if (mergesWith(s)) return Merge(room, layer, s);
        }
        if (layer->next != s) Layer_MoveLayer(room, layer, s);
    }
}
