#include "draw/light_functions.h"

#include <cstdint>

#include "draw/light_table.h"
#include "runtime/arguments.h"
#include "runtime/array.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/value.h"

namespace {

constexpr const char* kIndexOutOfRange = "Light index out of range - must be between 0 and 7 (inclusive)";

// The handlers read as many arguments as their registered counts say; a call with fewer does
// nothing (the array holds no more).
void F_DrawLightDefineDirection(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 5) return;
    const int32_t light = Arg_GetInt32(args, 0);
    if (!LightTable_DefineDirection(light, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                                    Arg_GetFloat(args, 3), Arg_GetInt32(args, 4))) {
        ReportRuntimeError("%s", kIndexOutOfRange);
    }
}

void F_DrawLightDefinePoint(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 6) return;
    const int32_t light = Arg_GetInt32(args, 0);
    if (!LightTable_DefinePoint(light, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3),
                                Arg_GetFloat(args, 4), Arg_GetInt32(args, 5))) {
        ReportRuntimeError("%s", kIndexOutOfRange);
    }
}

void F_DrawLightEnable(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 2) return;
    const int32_t light = Arg_GetInt32(args, 0);
    if (!LightTable_Enable(light, Arg_GetBool(args, 1))) ReportRuntimeError("%s", kIndexOutOfRange);
}

void F_DrawLightDefineAmbient(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    LightTable_SetAmbient(Arg_GetInt32(args, 0));
}

void F_DrawLightGetAmbient(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    RValue_AssignReal(&result, static_cast<uint32_t>(g_LightTable.ambientColour));
}

void F_DrawSetLighting(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    LightTable_SetLighting(Arg_GetBool(args, 0));
}

void F_DrawGetLighting(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    RValue_AssignReal(&result, g_LightTable.lighting ? 1 : 0);
}

void F_DrawLightGet(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc != 1) {
        ReportRuntimeError("draw_light_get() - wrong number of arguments - should take light index");
        return;
    }
    LightReading light;
    if (!LightTable_Get(Arg_GetInt32(args, 0), &light)) {
        ReportRuntimeError("draw_light_get() - light index out of range");
        return;
    }
    RValue_Release(&result);
    result.flags = 0;
    result.kind = VALUE_ARRAY;
    result.pArray = Array_Create();
    Array_SetLength(result.pArray, 7);
    for (int k = 0; k < 6; ++k) RValue_InitReal(&result.pArray->items[k], light.values[k]);
    RValue_InitReal(&result.pArray->items[6], light.colour);
}

} // namespace

void LightFunctions_Register() {
    Function_Add("draw_light_define_direction", F_DrawLightDefineDirection, 5, true);
    Function_Add("draw_light_define_point", F_DrawLightDefinePoint, 6, true);
    Function_Add("draw_light_enable", F_DrawLightEnable, 2, true);
    Function_Add("draw_set_lighting", F_DrawSetLighting, 1, true);
    Function_Add("draw_get_lighting", F_DrawGetLighting, 0, true);
    Function_Add("draw_light_define_ambient", F_DrawLightDefineAmbient, 1, true);
    Function_Add("draw_light_get_ambient", F_DrawLightGetAmbient, 0, true);
    Function_Add("draw_light_get", F_DrawLightGet, 1, true);
}
