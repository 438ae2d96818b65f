#include "runner/window/window_functions.h"

#include "runner/window/main_window.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/value.h"

namespace {

// The main window as a pointer value: the same for the whole run (null before "Create Window").
void F_WindowHandle(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    RValue_Release(&result);
    RValue_InitPtr(&result, MainWindow_Get());
}

// LEAST(gfx): there is no graphics device to hand out until the renderer's device exists.
void F_WindowDevice(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    ReportRuntimeError("window_device: the graphics device is not available in this build");
}

// Takes a message and does nothing with it.
void F_WindowPostMessage(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {}

} // namespace

void WindowFunctions_Register() {
    Function_Add("window_handle", F_WindowHandle, 0, true);
    Function_Add("window_device", F_WindowDevice, 0, true);
    Function_Add("window_post_message", F_WindowPostMessage, 1, true);
}
