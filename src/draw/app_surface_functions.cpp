#include "draw/app_surface_functions.h"

#include "draw/app_surface_state.h"
#include "draw/gui_pass.h"
#include "draw/view_ports.h"
#include "runtime/arguments.h"
#include "runtime/array.h"
#include "runtime/functions/function_registry.h"
#include "runtime/value.h"

namespace {

#define APP_BUILTIN(name)                                                                                    \
    void name(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args)

APP_BUILTIN(F_ApplicationSurfaceEnable) {
    AppSurface_Enable(Arg_GetBool(args, 0));
}

APP_BUILTIN(F_ApplicationSurfaceIsEnabled) {
    RValue_AssignBool(&result, g_AppSurfaceState.enabled ? 1 : 0);
}

APP_BUILTIN(F_ApplicationSurfaceDrawEnable) {
    g_AppSurfaceState.drawEnabled = Arg_GetBool(args, 0);
}

APP_BUILTIN(F_ApplicationSurfaceIsDrawEnabled) {
    RValue_AssignBool(&result, g_AppSurfaceState.drawEnabled ? 1 : 0);
}

APP_BUILTIN(F_ApplicationGetPosition) {
    int32_t rect[4];
    AppSurface_GetDrawRect(&rect[0], &rect[1], &rect[2], &rect[3]);
    RValue_Release(&result);
    result.flags = 0;
    result.kind = VALUE_ARRAY;
    result.pArray = Array_Create();
    Array_SetLength(result.pArray, 4);
    for (int i = 0; i < 4; ++i) RValue_InitReal(&result.pArray->items[i], rect[i]);
}

APP_BUILTIN(F_DisplaySetGuiSize) {
    GUI_SetSize(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
    RValue_AssignReal(&result, 0);
}

APP_BUILTIN(F_DisplaySetGuiMaximise) {
    float values[4] = {};
    const int32_t count = argc < 4 ? argc : 4;
    for (int32_t i = 0; i < count; ++i) values[i] = Arg_GetFloat(args, i);
    GUI_SetMaximise(count, values);
}

APP_BUILTIN(F_DisplayGetGuiWidth) {
    RValue_AssignReal(&result, GUI_GetWidth());
}

APP_BUILTIN(F_DisplayGetGuiHeight) {
    RValue_AssignReal(&result, GUI_GetHeight());
}

#undef APP_BUILTIN

} // namespace

void AppSurfaceFunctions_Register() {
    Function_Add("application_surface_enable", F_ApplicationSurfaceEnable, 1, true);
    Function_Add("application_surface_is_enabled", F_ApplicationSurfaceIsEnabled, 0, true);
    Function_Add("application_surface_draw_enable", F_ApplicationSurfaceDrawEnable, 1, true);
    Function_Add("application_surface_is_draw_enabled", F_ApplicationSurfaceIsDrawEnabled, 0, true);
    Function_Add("application_get_position", F_ApplicationGetPosition, 0, true);
    Function_Add("display_set_gui_size", F_DisplaySetGuiSize, 2, true);
    Function_Add("display_set_gui_maximise", F_DisplaySetGuiMaximise, 2, true);
    Function_Add("display_set_gui_maximize", F_DisplaySetGuiMaximise, 2, true);
    Function_Add("display_get_gui_width", F_DisplayGetGuiWidth, 0, true);
    Function_Add("display_get_gui_height", F_DisplayGetGuiHeight, 0, true);
}
