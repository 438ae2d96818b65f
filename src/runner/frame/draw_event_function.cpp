#include "runner/frame/draw_event_function.h"

#include "runner/host_state.h"
#include "runtime/arguments.h"
#include "runtime/functions/function_registry.h"

namespace {

void F_DrawEnableDrawevent(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc >= 1) g_DrawEnabled = Arg_GetBool(args, 0);
}

} // namespace

void DrawEventFunction_Register() {
    Function_Replace("draw_enable_drawevent", &F_DrawEnableDrawevent);
}
