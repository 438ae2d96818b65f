#include "world/layers/layer_builtin_rules.h"

#include "runtime/array.h"
#include "runtime/error_report.h"
#include "runtime/ref_type.h"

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

RoomLayer* FindLayer(CRoom* room, const RValue* args, int i) {
    if (args[i].kind == VALUE_STRING) {
        const char* name = Arg_GetString(args, i);
        return name && *name ? Layer_FindLayerByName(room, name) : nullptr;
    }
    return Layer_FindLayerById(room, Arg_GetRefIndex(args, i, REFTYPE_LAYER, INT32_MAX, nullptr, true));
}

} // namespace layer_builtin
