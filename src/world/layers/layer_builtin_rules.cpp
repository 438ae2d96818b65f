#include "world/layers/layer_builtin_rules.h"

#include <strings.h>

#include "runtime/array.h"
#include "runtime/error_report.h"
#include "runtime/ref_type.h"
#include "world/layers/layer_removal.h"

namespace layer_builtin {

void SetReal(RValue& result, double value) {
    RValue_Release(&result);
    RValue_InitReal(&result, value);
}

void SetBool(RValue& result, bool value) {
    RValue_Release(&result);
    RValue_InitBool(&result, value ? 1 : 0);
}

void SetRef(RValue& result, int32_t refType, int32_t index) {
    RValue_Release(&result);
    RValue_InitRefValue(&result, refType, index);
}

void SetUndefined(RValue& result) {
    RValue_Release(&result);
    RValue_InitUndefined(&result);
}

RValue* SetArray(RValue& result, int32_t count) {
    RValue_Release(&result);
    result.flags = 0;
    result.kind = VALUE_ARRAY;
    result.pArray = Array_Create();
    Array_SetLength(result.pArray, count);
    return result.pArray->items;
}

bool CountIs(int32_t argc, int32_t expected, const char* text) {
    if (argc == expected) return true;
    ReportRuntimeError("%s", text);
    return false;
}

bool CountIsFor(int32_t argc, int32_t expected, const char* builtin) {
    if (argc == expected) return true;
    ReportRuntimeError("%s() - wrong number of arguments", builtin);
    return false;
}

RoomLayer* FindLayer(CRoom* room, const RValue* args, int i) {
    if (args[i].kind == VALUE_STRING) {
        const char* name = Arg_GetString(args, i);
        return name && *name ? Layer_FindLayerByName(room, name) : nullptr;
    }
    return Layer_FindLayerById(room, Arg_GetRefIndex(args, i, REFTYPE_LAYER, INT32_MAX, nullptr, true));
}

LayerElement* ElementWithId(const RoomLayer* layer, int32_t id) {
    for (LayerElement* e = layer->first; e; e = e->next) {
        if (e->id == id) return e;
    }
    return nullptr;
}

LayerElement* ElementNamed(const RoomLayer* layer, const char* name) {
    for (LayerElement* e = layer->first; e; e = e->next) {
        if (e->name && strcasecmp(e->name, name) == 0) return e;
    }
    return nullptr;
}

LayerElement* ElementNamedLikeLayer(const RoomLayer* layer, uint32_t type) {
    if (layer->name) {
        LayerElement* named = ElementNamed(layer, layer->name);
        if (named && named->type == type) return named;
    }
    for (LayerElement* e = layer->last; e; e = e->prev) {
        if (e->type == type) return e;
    }
    return nullptr;
}

void DestroyElementArg(CRoom* room, const RValue* args) {
    if (!room) return;
    Layer_MarkForRemoval(room, Layer_FindElement(room, Arg_GetInt32(args, 0)));
}

} // namespace layer_builtin
