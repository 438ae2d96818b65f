// The layer built-ins: making, finding and destroying layers, depth, offsets and scroll speeds,
// visibility, shader, begin and end scripts, the target room and the forced drawing depth.
#include <cstdio>
#include <cstring>

#include "gfx/vertex_builder.h"
#include "runtime/arguments.h"
#include "runtime/error_report.h"
#include "runtime/ref_type.h"
#include "world/deferred_changes.h"
#include "world/instance.h"
#include "world/layers/layer_builtin_functions.h"
#include "world/layers/layer_builtin_rules.h"
#include "world/layers/layer_draw_depth.h"
#include "world/layers/layer_hooks.h"
#include "world/layers/layer_ids.h"
#include "world/layers/layer_instances.h"
#include "world/layers/layer_removal.h"
#include "world/layers/layer_script_instance.h"
#include "world/room.h"

bool g_LayerForceDrawDepth = false;
float g_LayerForcedDepth = 0;

using namespace layer_builtin;

namespace {

// The offset (axis 0 x, 1 y) a layer shows: a UI layer's comes from the UI layer object that owns
// it; without one (a UI name given to layer_create, a stored room's UI layer) the layer's own.
float OffsetOf(const RoomLayer* layer, int axis) {
    float x = layer->xoffset, y = layer->yoffset;
    if (layer->IsUILayer() && g_LayerHooks.uiLayerGetOffsets) g_LayerHooks.uiLayerGetOffsets(layer, &x, &y);
    return axis == 0 ? x : y;
}

void SetOffset(RoomLayer* layer, int axis, float value) {
    if (layer->IsUILayer() && g_LayerHooks.uiLayerSetOffset &&
        g_LayerHooks.uiLayerSetOffset(layer, axis, value))
        return;
    (axis == 0 ? layer->xoffset : layer->yoffset) = value;
}

// The layer of argument 0 in the target room, or null.
RoomLayer* LayerArg(const RValue* args) {
    return FindLayer(Layer_GetTargetRoom(), args, 0);
}

void SetOffsetBuiltin(int32_t argc, RValue* args, int axis, const char* countText) {
    if (!CountIs(argc, 2, countText)) return;
    if (RoomLayer* layer = LayerArg(args)) SetOffset(layer, axis, Arg_GetFloat(args, 1));
}

void GetOffsetBuiltin(RValue& result, int32_t argc, RValue* args, int axis, const char* countText) {
    SetReal(result, 0);
    if (!CountIs(argc, 1, countText)) return;
    if (const RoomLayer* layer = LayerArg(args)) SetReal(result, OffsetOf(layer, axis));
}

void SetSpeedBuiltin(int32_t argc, RValue* args, float RoomLayer::*speed, const char* countText) {
    if (!CountIs(argc, 2, countText)) return;
    if (RoomLayer* layer = LayerArg(args)) layer->*speed = Arg_GetFloat(args, 1);
}

void GetSpeedBuiltin(RValue& result, int32_t argc, RValue* args, float RoomLayer::*speed,
                     const char* countText) {
    SetReal(result, 0);
    if (!CountIs(argc, 1, countText)) return;
    if (const RoomLayer* layer = LayerArg(args)) SetReal(result, layer->*speed);
}

void SetScriptBuiltin(int32_t argc, RValue* args, bool begin, const char* countText) {
    if (!CountIs(argc, 2, countText)) return;
    RoomLayer* layer = LayerArg(args);
    if (!layer) return;
    if (begin) {
        layer->SetBeginScript(&args[1]);
        if (layer->HasBeginScript()) Layer_EnsureScriptInstance();
    } else {
        layer->SetEndScript(&args[1]);
        if (layer->HasEndScript()) Layer_EnsureScriptInstance();
    }
}

void GetScriptBuiltin(RValue& result, int32_t argc, RValue* args, bool begin, const char* countText) {
    SetRef(result, REFTYPE_SCRIPT, -1);
    if (!CountIs(argc, 1, countText)) return;
    if (const RoomLayer* layer = LayerArg(args))
        RValue_Assign(&result, begin ? &layer->beginScript : &layer->endScript);
}

} // namespace

void F_LayerCreate(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetRef(result, REFTYPE_LAYER, -1);
    if (argc < 1) {
        ReportRuntimeError("layer_create() - must have at least 1 argument");
        return;
    }
    const int32_t depth = Arg_GetInt32(args, 0);
    const char* name = argc >= 2 ? Arg_GetString(args, 1) : nullptr;
    CRoom* room = Layer_GetTargetRoom();
    RoomLayer* layer = Layer_CreateLayer(room, depth, name, LAYER_KIND_ROOM);
    const int32_t id = layer->id;
    if (name) {
        // After the insertion: the layer keeps the place a room layer of its depth takes. The test
        // is case-sensitive, unlike the lookups by name.
        if (strstr(name, "gui_gui_layer"))
            layer->kind = LAYER_KIND_SCREEN_UI;
        else if (strstr(name, "gui_layer"))
            layer->kind = LAYER_KIND_UI;
    } else {
        char generated[16];
        snprintf(generated, sizeof generated, "%s_%x", "_layer", static_cast<uint32_t>(id));
        layer->name = LayerText_Copy(generated);
    }
    // With no room at all the layer would belong to nothing: the record goes back to its pool and
    // only the id stays taken.
    if (!room) Layer_DestroyRecord(layer);
    SetRef(result, REFTYPE_LAYER, id);
}

void F_LayerDestroy(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 1, "layer_destroy() - wrong number of arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    RoomLayer* layer = FindLayer(room, args, 0);
    if (!layer) {
        ReportWarning("layer_destroy() - layer not found in current room\n");
        return;
    }
    Layer_DestroyLayer(room, layer->id);
}

void F_LayerExists(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, 0);
    if (!CountIs(argc, 1, "layer_exists() - wrong number of arguments")) return;
    if (LayerArg(args)) SetReal(result, 1);
}

void F_LayerGetId(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetRef(result, REFTYPE_LAYER, -1);
    // The room first: with none there is nothing to report.
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    if (!CountIs(argc, 1, "layer_get_id() - takes a single argument")) return;
    if (const RoomLayer* layer = Layer_FindLayerByName(room, Arg_GetString(args, 0)))
        SetRef(result, REFTYPE_LAYER, layer->id);
}

void F_LayerGetIdAtDepth(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetUndefined(result);
    if (!CountIs(argc, 1, "layer_get_id_at_depth() - takes a single argument")) return;
    const int32_t depth = Arg_GetInt32(args, 0);
    const CRoom* room = Layer_GetTargetRoom();
    int32_t count = 0;
    for (const RoomLayer* l = room ? room->m_layersFirst : nullptr; l; l = l->next)
        count += l->depth == depth && !l->automatic;
    RValue* slots = SetArray(result, count > 0 ? count : 1);
    if (count == 0) {
        RValue_InitRefValue(&slots[0], REFTYPE_LAYER, -1);
        return;
    }
    int32_t k = 0;
    for (const RoomLayer* l = room->m_layersFirst; l; l = l->next) {
        if (l->depth == depth && !l->automatic) RValue_InitRefValue(&slots[k++], REFTYPE_LAYER, l->id);
    }
}

void F_LayerGetAll(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue*) {
    SetReal(result, -1);
    if (!CountIs(argc, 0, "layer_get_all() - doesn't take any arguments")) return;
    const CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    int32_t count = 0;
    for (const RoomLayer* l = room->m_layersFirst; l; l = l->next) count += !l->automatic;
    RValue* slots = SetArray(result, count);
    int32_t k = 0;
    for (const RoomLayer* l = room->m_layersFirst; l; l = l->next) {
        if (!l->automatic) RValue_InitRefValue(&slots[k++], REFTYPE_LAYER, l->id);
    }
}

void F_LayerGetName(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 1, "layer_get_name() - takes a layer name or ID")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    const RoomLayer* layer = FindLayer(room, args, 0);
    if (!layer) {
        ReportWarning("layer_get_name() - can't find specified layer\n");
        return;
    }
    RValue_Release(&result);
    RValue_InitUndefined(&result);
    RValue_SetString(&result, layer->name ? layer->name : "");
}

// No count check of its own: without an argument there is no layer to name.
void F_LayerGetType(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (argc < 1) return;
    if (const RoomLayer* layer = LayerArg(args)) SetReal(result, layer->kind);
}

void F_LayerDepth(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 2, "layer_depth() - wrong number of parameters")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    RoomLayer* layer = FindLayer(room, args, 0);
    if (!layer) {
        ReportWarning("layer_depth() - can't find specified layer\n");
        return;
    }
    const int32_t depth = Arg_GetInt32(args, 1);
    if (layer->kind != LAYER_KIND_ROOM) {
        ReportRuntimeError("Can't set depth on a UI layer");
        return;
    }
    if (depth == layer->depth) return;
    Layer_SetDepth(room, layer, depth, false);
    for (LayerElement* e = layer->first; e; e = e->next) {
        if (e->type != LAYER_ELEMENT_INSTANCE) continue;
        if (CInstance* instance = static_cast<LayerInstanceElement*>(e)->instance) {
            instance->i_depth = static_cast<float>(depth);
            Runner_AddLayerMove(instance); // held once
        }
    }
}

void F_LayerGetDepth(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 1, "layer_get_depth() - wrong number of arguments")) return;
    const RoomLayer* layer = LayerArg(args);
    if (!layer) {
        ReportWarning("layer_get_depth() - layer not found in current room\n");
        return;
    }
    SetReal(result, layer->depth);
}

void F_LayerX(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    SetOffsetBuiltin(argc, args, 0, "layer_x() - wrong number of arguments");
}
void F_LayerY(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    SetOffsetBuiltin(argc, args, 1, "layer_y() - wrong number of arguments");
}
void F_LayerGetX(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    GetOffsetBuiltin(result, argc, args, 0, "layer_get_x() - wrong number of arguments");
}
void F_LayerGetY(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    GetOffsetBuiltin(result, argc, args, 1, "layer_get_y() - wrong number of arguments");
}

void F_LayerHSpeed(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    SetSpeedBuiltin(argc, args, &RoomLayer::hspeed, "layer_hspeed() - wrong number of arguments");
}
void F_LayerVSpeed(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    SetSpeedBuiltin(argc, args, &RoomLayer::vspeed, "layer_vspeed() - wrong number of arguments");
}
void F_LayerGetHSpeed(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    GetSpeedBuiltin(result, argc, args, &RoomLayer::hspeed, "layer_get_hspeed() - wrong number of arguments");
}
void F_LayerGetVSpeed(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    GetSpeedBuiltin(result, argc, args, &RoomLayer::vspeed, "layer_get_vspeed() - wrong number of arguments");
}

void F_LayerSetVisible(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 2, "layer_set_visible() - wrong number of arguments")) return;
    RoomLayer* layer = LayerArg(args);
    if (!layer) {
        ReportWarning("layer_set_visible() - could not find specified layer in current room\n");
        return;
    }
    const bool visible = Arg_GetBool(args, 1);
    if (visible == layer->visible) return;
    layer->visible = visible;
    if (!layer->IsUILayer()) return;
    if (visible && g_LayerHooks.uiLayerLayout) g_LayerHooks.uiLayerLayout(layer);
    // The instances of a UI layer come and go with it, at once.
    for (LayerElement* e = layer->first; e; e = e->next) {
        if (e->type != LAYER_ELEMENT_INSTANCE) continue;
        CInstance* instance = static_cast<LayerInstanceElement*>(e)->instance;
        if (!instance) continue;
        if (visible)
            instance->Activate();
        else
            instance->Deactivate();
    }
}

void F_LayerGetVisible(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, 0);
    if (!CountIs(argc, 1, "layer_get_visible() - wrong number of arguments")) return;
    const RoomLayer* layer = LayerArg(args);
    if (!layer) {
        ReportWarning("layer_get_visible() - could not find specified layer in current room\n");
        return;
    }
    SetReal(result, layer->visible ? 1 : 0);
}

void F_LayerShader(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIs(argc, 2, "layer_shader() - wrong number of arguments")) return;
    if (RoomLayer* layer = LayerArg(args)) layer->shaderID = Arg_GetInt32(args, 1);
}

void F_LayerGetShader(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetRef(result, REFTYPE_SHADER, -1);
    if (!CountIs(argc, 1, "layer_get_shader() - wrong number of arguments")) return;
    if (const RoomLayer* layer = LayerArg(args)) SetRef(result, REFTYPE_SHADER, layer->shaderID);
}

void F_LayerScriptBegin(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    SetScriptBuiltin(argc, args, true, "layer_script_begin() - wrong number of arguments");
}
void F_LayerScriptEnd(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    SetScriptBuiltin(argc, args, false, "layer_script_end() - wrong number of arguments");
}
void F_LayerGetScriptBegin(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    GetScriptBuiltin(result, argc, args, true, "layer_get_script_begin() - wrong number of arguments");
}
void F_LayerGetScriptEnd(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    GetScriptBuiltin(result, argc, args, false, "layer_get_script_end() - wrong number of arguments");
}

// The target-room built-ins check no count. layer_set_target_room without an argument changes
// nothing.
void F_LayerSetTargetRoom(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetUndefined(result);
    if (argc >= 1) Layer_TargetRoom = Arg_GetInt32(args, 0);
}
void F_LayerResetTargetRoom(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    SetUndefined(result);
    Layer_TargetRoom = -1;
}
void F_LayerGetTargetRoom(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    SetReal(result, Layer_TargetRoom);
}

void F_LayerForceDrawDepth(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetUndefined(result);
    if (!CountIs(argc, 2, "layer_force_draw_depth() - takes two parameters")) return;
    const bool force = Arg_GetBool(args, 0);
    const float depth = static_cast<float>(Arg_GetInt32(args, 1));
    g_LayerForceDrawDepth = force;
    g_LayerForcedDepth = ClampDepth(depth);
}
void F_LayerIsDrawDepthForced(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    SetReal(result, g_LayerForceDrawDepth ? 1 : 0);
}
void F_LayerGetForcedDepth(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    SetReal(result, g_LayerForcedDepth);
}

void F_LayerGetFlexpanelNode(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetUndefined(result);
    if (!CountIs(argc, 1, "layer_get_flexpanel_node() - wrong number of arguments")) return;
    const char* name = Arg_GetString(args, 0);
    int32_t node = -1;
    if (g_LayerHooks.uiLayerRootNode && g_LayerHooks.uiLayerRootNode(name, &node))
        SetRef(result, REFTYPE_FLEXPANEL, node);
}
