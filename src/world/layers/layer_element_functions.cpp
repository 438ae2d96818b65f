// The built-ins that act on a layer's elements: moving an element, its layer and type, listing a
// layer's elements, instances on layers (adding, testing, destroying, activating), the instance of
// an instance element, and drawing a tile or a tilemap outside the room's own drawing.
#include "gfx/background.h"
#include "gfx/vertex_builder.h"
#include "runtime/arguments.h"
#include "runtime/array.h"
#include "runtime/error_report.h"
#include "runtime/object_base.h"
#include "runtime/ref_type.h"
#include "world/deferred_changes.h"
#include "world/instance.h"
#include "world/instance_map.h"
#include "world/layers/layer_builtin_functions.h"
#include "world/layers/layer_builtin_rules.h"
#include "world/layers/layer_draw_depth.h"
#include "world/layers/layer_hooks.h"
#include "world/layers/layer_ids.h"
#include "world/layers/layer_instances.h"
#include "world/layers/layer_pools.h"
#include "world/layers/layer_removal.h"
#include "world/layers/tilemap.h"
#include "world/object_type.h"
#include "world/room.h"

using namespace layer_builtin;

namespace {

constexpr uint32_t kLayerFlags = INSTFLAG_ON_LAYER | INSTFLAG_UI_LAYER | INSTFLAG_SCREEN_UI_LAYER;

CInstance* InstanceOf(LayerElement* e) {
    return e->type == LAYER_ELEMENT_INSTANCE ? static_cast<LayerInstanceElement*>(e)->instance : nullptr;
}

bool Holds(const RoomLayer* layer, const LayerElement* element) {
    for (const LayerElement* e = layer->first; e; e = e->next) {
        if (e == element) return true;
    }
    return false;
}

// layer_add_instance in a room that is not running: an element of the room already naming the
// instance leaves first (when its layer really holds it), then a new element names it.
void RecordInstanceOnStoredLayer(CRoom* room, RoomLayer* layer, int32_t instanceId) {
    if (LayerElement* old = Layer_FindInstanceElement(room->m_instanceElementMap, instanceId)) {
        RoomLayer* holder = old->layer ? Layer_FindLayerById(room, old->layer->id) : nullptr;
        if (holder && holder == old->layer && Holds(holder, old)) {
            room->m_elementMap.Remove(old->id);
            room->m_instanceElementMap.Remove(instanceId);
            Layer_UnlinkElement(old);
            if (room->m_lastElementFound == old) room->m_lastElementFound = nullptr;
            ElementPool::ReturnInstanceElement(static_cast<LayerInstanceElement*>(old));
            if (holder->automatic && holder->elementCount == 0) Layer_DestroyLayer(room, holder->id);
        } else {
            ReportWarning("Layer system integrity compromised, instance %d not on layer %d\n", instanceId,
                          old->layer ? old->layer->id : -1);
        }
    }
    auto* e = ElementPool::Take<LayerInstanceElement>();
    e->inst_id = instanceId;
    e->id = Layer_TakeElementId();
    Layer_InsertElement(room, layer, e, false);
}

} // namespace

void F_LayerElementMove(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 2, "layer_element_move() - takes two parameters")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) {
        ReportWarning("layer_element_move() - room is invalid\n");
        return;
    }
    LayerElement* element = Layer_FindElement(room, Arg_GetInt32(args, 0));
    if (!element) {
        ReportWarning("layer_element_move() - can't find specified element\n");
        return;
    }
    RoomLayer* target = FindLayer(room, args, 1);
    if (!target) {
        ReportWarning("layer_element_move() - can't find target layer\n");
        return;
    }
    if (element->layer == target) return;
    Layer_UnlinkElement(element); // it stays in the element map
    CInstance* instance = InstanceOf(element);
    if (instance) {
        // The depth stays as it was.
        instance->m_layerId = target->id;
        instance->m_Instflags = (instance->m_Instflags & ~kLayerFlags) | INSTFLAG_ON_LAYER |
                                (target->kind != LAYER_KIND_ROOM ? INSTFLAG_UI_LAYER : 0) |
                                (target->kind == LAYER_KIND_SCREEN_UI ? INSTFLAG_SCREEN_UI_LAYER : 0);
    }
    Layer_InsertElement(room, target, element, false);
    if (instance && target->kind == LAYER_KIND_ROOM) Layer_ReorderInstanceElement(room, instance);
}

void F_LayerGetElementLayer(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 1, "layer_get_element_layer() - takes a single parameter")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) {
        ReportWarning("layer_get_element_layer() - room is invalid\n");
        return;
    }
    const LayerElement* element = Layer_FindElement(room, Arg_GetInt32(args, 0));
    if (!element) {
        ReportWarning("layer_get_element_layer() - can't find specified element\n");
        return;
    }
    if (!element->layer) {
        ReportWarning("layer_get_element_layer() - element is not on a valid layer\n");
        return;
    }
    SetReal(result, element->layer->id);
}

void F_LayerGetElementType(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 1, "layer_get_element_type() - takes a single parameter")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) {
        ReportWarning("layer_get_element_type() - room is invalid\n");
        return;
    }
    const LayerElement* element = Layer_FindElement(room, Arg_GetInt32(args, 0));
    if (!element) {
        ReportWarning("layer_get_element_type() - can't find specified element\n");
        return;
    }
    SetReal(result, element->type); // a waiting removal's mark included
}

void F_LayerGetAllElements(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 1, "layer_get_all_elements() - takes one argument")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    RoomLayer* layer = FindLayer(room, args, 0);
    if (!layer) {
        ReportWarning("layer_get_all_elements() - can't find specified layer\n");
        return;
    }
    const int32_t count = layer->elementCount;
    RValue* slots = SetArray(result, count);
    int32_t written = 0;
    for (LayerElement* e = layer->first; e && written < count; e = e->next) {
        if (const CInstance* instance = InstanceOf(e)) {
            if (instance->m_Instflags & (INSTFLAG_MARKED | INSTFLAG_ROLLBACK_DESTROYED)) continue;
        }
        // The tile built-ins may change what is listed: cells of their own first.
        if (e->type == LAYER_ELEMENT_TILEMAP) Tilemap_DecodeCells(static_cast<TilemapElement*>(e));
        RValue_InitReal(&slots[written++], e->id);
    }
    if (written < count) Array_SetLength(result.pArray, written);
}

void F_LayerAddInstance(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 2, "layer_add_instance() - wrong number of arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    RoomLayer* layer = room && room->m_layersFirst ? FindLayer(room, args, 0) : nullptr;
    if (!layer) {
        ReportRuntimeError("layer_add_instance() - could not find specified layer in current room");
        return;
    }
    const int32_t id = Arg_GetInt32(args, 1);
    if (room != CurrentRoom) {
        RecordInstanceOnStoredLayer(room, layer, id);
        return;
    }
    CInstance* instance = Instance_FindById(id);
    if (!instance) {
        ReportRuntimeError("layer_add_instance() - could not find specified instance");
        return;
    }
    room->RemoveInstanceFromLayer(instance);
    Layer_AddInstance(room, layer, instance, 0);
}

void F_LayerHasInstance(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetBool(result, false);
    if (!CountIs(argc, 2, "layer_has_instance() - wrong number of arguments")) return;
    RoomLayer* layer = FindLayer(Layer_GetTargetRoom(), args, 0);
    if (!layer) {
        ReportWarning("layer_has_instance() - could not find specified layer in current room\n");
        return;
    }
    const int32_t value = Arg_GetInt32(args, 1);
    if (value > 99999) {
        const CInstance* instance = Instance_FindById(value);
        if (!instance) {
            ReportWarning("layer_has_instance() - could not find specified instance\n");
            return;
        }
        SetBool(result, (instance->m_Instflags & INSTFLAG_ON_LAYER) && instance->m_layerId == layer->id);
        return;
    }
    // An object index: an instance of the object or of a descendant.
    for (LayerElement* e = layer->first; e; e = e->next) {
        const CInstance* instance = InstanceOf(e);
        if (!instance) continue;
        if (instance->i_objectindex == value ||
            (instance->m_pObject && instance->m_pObject->HasAncestor(value))) {
            SetBool(result, true);
            return;
        }
    }
}

void F_LayerDestroyInstances(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 1, "layer_destroy_instances() - takes one argument")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    RoomLayer* layer = FindLayer(room, args, 0);
    if (!layer) {
        ReportWarning("layer_destroy_instances() - can't find specified layer\n");
        return;
    }
    const int32_t layerId = layer->id;
    LayerElement* e = layer->first;
    while (e) {
        if (e->type != LAYER_ELEMENT_INSTANCE) {
            e = e->next;
            continue;
        }
        // The walk goes on after the element before this one; the Destroy event may change the
        // layer, so the layer and that element are looked up again afterwards.
        LayerElement* before = e->prev;
        const int32_t beforeId = before ? before->id : -1;
        // An emptied automatic layer stays; a deactivated or marked instance loses its element
        // without being destroyed.
        Layer_RemoveElementDirect(room, e, false, true, true);
        layer = Layer_FindLayerById(room, layerId);
        if (!layer) return; // a Destroy event destroyed the layer
        if (before && (Layer_FindElement(room, beforeId) != before || before->layer != layer))
            before = nullptr;
        e = before ? before->next : layer->first;
    }
}

void F_LayerInstanceGetInstance(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetRef(result, REFTYPE_INSTANCE, -4); // noone
    if (!CountIs(argc, 1, "layer_instance_get_instance() - wrong number of arguments")) return;
    if (const auto* e = FindElement<LayerInstanceElement>(Layer_GetTargetRoom(), args, 0))
        SetRef(result, REFTYPE_INSTANCE, e->inst_id);
}

// The elements of active instances lead a layer's list and those of deactivated ones close it, so
// both walks stop at the first instance already in the wanted state.
void F_InstanceDeactivateLayer(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, 0);
    if (!CountIs(argc, 1, "instance_deactivate_layer() - wrong number of arguments")) return;
    RoomLayer* layer = FindLayer(Layer_GetTargetRoom(), args, 0);
    if (!layer) return;
    for (LayerElement* e = layer->first; e; e = e->next) {
        CInstance* instance = InstanceOf(e);
        if (!instance) continue;
        if (instance->m_Instflags & INSTFLAG_DEACTIVATED) return;
        instance->SetDeactivatedFlag(true);
        Runner_AddPendingInstance(instance);
    }
}

void F_InstanceActivateLayer(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, 0);
    if (!CountIs(argc, 1, "instance_activate_layer() - wrong number of arguments")) return;
    RoomLayer* layer = FindLayer(Layer_GetTargetRoom(), args, 0);
    if (!layer) return;
    for (LayerElement* e = layer->last; e; e = e->prev) {
        CInstance* instance = InstanceOf(e);
        if (!instance) continue;
        if (!(instance->m_Instflags & INSTFLAG_DEACTIVATED)) return;
        instance->SetDeactivatedFlag(false);
        Runner_AddPendingInstance(instance);
    }
}

void F_DrawTile(RValue& result, BRObjectBase* self, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 5, "draw_tile() - wrong number of arguments")) return;
    const CBackground* tileset = Background_Get(Arg_GetInt32(args, 0));
    if (!tileset) {
        ReportWarning("draw_tile() - couldn't find specified tilemap\n");
        return;
    }
    const uint32_t word = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    if (static_cast<int64_t>(word & TILE_INDEX_MASK) >= tileset->tileCount) {
        ReportWarning("draw_tile() - tile index outside tile set count\n");
        return;
    }
    const int32_t frame = Arg_GetInt32(args, 2);
    const float x = Arg_GetFloat(args, 3);
    const float y = Arg_GetFloat(args, 4);
    float depth = g_LayerForcedDepth;
    if (!g_LayerForceDrawDepth) {
        depth = self && self->m_objectKind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self)->i_depth
                                                                   : GetCurrentDrawDepth();
        depth = ClampDepth(depth);
    }
    if (g_LayerHooks.tileDraw) g_LayerHooks.tileDraw(tileset, word, frame, x, y, depth);
}

void F_DrawTilemap(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 3, "draw_tilemap() - wrong number of arguments")) return;
    TilemapElement* e = FindElement<TilemapElement>(Layer_GetTargetRoom(), args, 0);
    if (!e) {
        ReportWarning("draw_tilemap() - couldn't find specified tilemap\n");
        return;
    }
    Tilemap_DecodeCells(e);
    if (!e->cells) {
        ReportRuntimeError("draw_tilemap() - tilemap element corrupted");
        return;
    }
    const float x = Arg_GetFloat(args, 1);
    const float y = Arg_GetFloat(args, 2);
    const float depth = g_LayerForceDrawDepth ? g_LayerForcedDepth : ClampDepth(GetCurrentDrawDepth());
    // At (x, y) itself: the element's position and its layer's offsets are not added.
    if (g_LayerHooks.tilemapDraw) g_LayerHooks.tilemapDraw(nullptr, e, x, y, depth);
}
