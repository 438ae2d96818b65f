#include "draw/window_functions.h"

#include "base/timing.h"
#include "draw/draw_entries.h"
#include "draw/view_ports.h"
#include "draw/window_state.h"
#include "gfx/display.h"
#include "gfx/display_refresh.h"
#include "gfx/main_window_state.h"
#include "platform/shared_block/shared_block.h"
#include "platform/window/window.h"
#include "runtime/arguments.h"
#include "runtime/array.h"
#include "runtime/value.h"

#define WINDOW_BUILTIN(name)                                                                                 \
    void name(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args)

namespace {

void Real(RValue& result, double value) {
    RValue_AssignReal(&result, value);
}

// Device 0's window position through view n (the window position where the view maps nothing).
void ViewMouse(int32_t n, int32_t* x, int32_t* y) {
    int32_t wx = 0, wy = 0;
    Mouse_GetWindowPosition(0, &wx, &wy);
    *x = wx, *y = wy;
    WindowToRoomForView(n, wx, wy, true, x, y);
}

} // namespace

// ---- Display ----

WINDOW_BUILTIN(F_DisplayGetWidth) {
    Real(result, Display_GetWidth());
}
WINDOW_BUILTIN(F_DisplayGetHeight) {
    Real(result, Display_GetHeight());
}
WINDOW_BUILTIN(F_DisplayGetFrequency) {
    Real(result, static_cast<int32_t>(Display_GetRefreshRate()));
}
WINDOW_BUILTIN(F_DisplayGetOrientation) {
    Real(result, 0);
}
WINDOW_BUILTIN(F_DisplayReset) {
    if (argc < 1) return;
    GR_D3D_SetAntiAlias(static_cast<uint8_t>(Arg_GetInt32(args, 0)));
    GR_D3D_SetVSync(argc > 1 && Arg_GetBool(args, 1));
    g_DisplayResetCountdown = 1;
}
WINDOW_BUILTIN(F_DisplayMouseGetX) {
    Real(result, Display_GetMouseX());
}
WINDOW_BUILTIN(F_DisplayMouseGetY) {
    Real(result, Display_GetMouseY());
}
WINDOW_BUILTIN(F_DisplayMouseSet) {
    if (argc < 2) return;
    Display_SetMouse(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}
WINDOW_BUILTIN(F_DisplayReturnZero) {
    Real(result, 0);
}
WINDOW_BUILTIN(F_DisplaySetTimingMethod) {
    if (argc < 1) return;
    Display_SetTimingMethod(Arg_GetInt32(args, 0));
}
WINDOW_BUILTIN(F_DisplayGetTimingMethod) {
    Real(result, g_TimingMethod);
}
WINDOW_BUILTIN(F_DisplaySetSleepMargin) {
    if (argc < 1) return;
    g_SleepMargin = Arg_GetInt32(args, 0);
}
WINDOW_BUILTIN(F_DisplayGetSleepMargin) {
    Real(result, g_SleepMargin);
}

// ---- Window ----

WINDOW_BUILTIN(F_WindowDoNothing) {}
WINDOW_BUILTIN(F_WindowReturnOne) {
    Real(result, 1);
}
WINDOW_BUILTIN(F_WindowReturnZero) {
    Real(result, 0);
}
WINDOW_BUILTIN(F_WindowSetFullscreen) {
    if (argc < 1) return;
    Window_SetFullscreen(Arg_GetBool(args, 0));
}
WINDOW_BUILTIN(F_WindowGetFullscreen) {
    Real(result, Window_GetFullscreen() ? 1 : 0);
}
WINDOW_BUILTIN(F_WindowEnableBorderlessFullscreen) {
    if (argc < 1) return;
    g_pSharedRunnerBlock->borderlessFullscreen = Arg_GetBool(args, 0);
}
WINDOW_BUILTIN(F_WindowGetBorderlessFullscreen) {
    RValue_AssignBool(&result, g_pSharedRunnerBlock->borderlessFullscreen != 0);
}
WINDOW_BUILTIN(F_WindowSetShowBorder) {
    if (argc < 1) return;
    Window_SetShowBorder(Arg_GetBool(args, 0));
}
WINDOW_BUILTIN(F_WindowGetShowBorder) {
    Real(result, Window_GetShowBorder() ? 1 : 0);
}
WINDOW_BUILTIN(F_WindowSetCaption) {
    if (argc < 1) return;
    Window_SetCaption(Arg_GetString(args, 0), false);
}
int32_t WindowSetCaption(const char* text) {
    Window_SetCaption(text, false);
    return 0;
}
WINDOW_BUILTIN(F_WindowGetCaption) {
    RValue_SetString(&result, Window_GetCaption().c_str());
}
WINDOW_BUILTIN(F_WindowSetCursor) {
    if (argc < 1) return;
    Window_SetCursor(Arg_GetInt32(args, 0));
}
WINDOW_BUILTIN(F_WindowGetCursor) {
    Real(result, g_Window.cursorKind);
}
WINDOW_BUILTIN(F_WindowSetColour) {
    if (argc < 1) return;
    g_Window.colour = Arg_GetUInt32(args, 0) | 0xFF000000u;
}
WINDOW_BUILTIN(F_WindowGetColour) {
    Real(result, g_Window.colour & 0xFFFFFFu);
}
WINDOW_BUILTIN(F_WindowSetMinWidth) {
    if (argc >= 1) g_pSharedRunnerBlock->minWidth = Arg_GetInt32(args, 0);
}
WINDOW_BUILTIN(F_WindowSetMaxWidth) {
    if (argc >= 1) g_pSharedRunnerBlock->maxWidth = Arg_GetInt32(args, 0);
}
WINDOW_BUILTIN(F_WindowSetMinHeight) {
    if (argc >= 1) g_pSharedRunnerBlock->minHeight = Arg_GetInt32(args, 0);
}
WINDOW_BUILTIN(F_WindowSetMaxHeight) {
    if (argc >= 1) g_pSharedRunnerBlock->maxHeight = Arg_GetInt32(args, 0);
}
WINDOW_BUILTIN(F_WindowSetPosition) {
    if (argc < 2) return;
    Window_SetPosition(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}
WINDOW_BUILTIN(F_WindowSetSize) {
    if (argc < 2) return;
    Window_SetSize(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}
WINDOW_BUILTIN(F_WindowSetRectangle) {
    if (argc < 4) return;
    Window_SetPosition(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
    Window_SetSize(Arg_GetInt32(args, 2), Arg_GetInt32(args, 3));
}
WINDOW_BUILTIN(F_WindowCenter) {
    Window_Center();
}
WINDOW_BUILTIN(F_WindowGetX) {
    int x = 0, y = 0;
    if (PlatformWindow* window = MainWindow_Get()) window->GetPosition(&x, &y);
    Real(result, x);
}
WINDOW_BUILTIN(F_WindowGetY) {
    int x = 0, y = 0;
    if (PlatformWindow* window = MainWindow_Get()) window->GetPosition(&x, &y);
    Real(result, y);
}
WINDOW_BUILTIN(F_WindowGetWidth) {
    int32_t width = 0, height = 0;
    Window_GetClientSize(&width, &height);
    Real(result, width);
}
WINDOW_BUILTIN(F_WindowGetHeight) {
    int32_t width = 0, height = 0;
    Window_GetClientSize(&width, &height);
    Real(result, height);
}
WINDOW_BUILTIN(F_WindowGetVisibleRects) {
    if (argc < 4) return;
    int32_t values[16 * 8];
    const int32_t count =
        Display_GetVisibleRects(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2),
                                Arg_GetInt32(args, 3), values, 16 * 8);
    RValue_Release(&result);
    result.flags = 0;
    result.kind = VALUE_ARRAY;
    result.pArray = Array_Create();
    Array_SetLength(result.pArray, count * 8);
    for (int32_t i = 0; i < count * 8; ++i) RValue_InitReal(&result.pArray->items[i], values[i]);
}
WINDOW_BUILTIN(F_WindowMinimise) {
    if (PlatformWindow* window = MainWindow_Get()) window->Show(SW_MINIMIZE);
}
WINDOW_BUILTIN(F_WindowRestore) {
    if (PlatformWindow* window = MainWindow_Get()) window->Show(SW_RESTORE);
}
WINDOW_BUILTIN(F_WindowMouseGetX) {
    int32_t x = 0, y = 0;
    Mouse_GetWindowPosition(0, &x, &y);
    Real(result, x);
}
WINDOW_BUILTIN(F_WindowMouseGetY) {
    int32_t x = 0, y = 0;
    Mouse_GetWindowPosition(0, &x, &y);
    Real(result, y);
}
WINDOW_BUILTIN(F_WindowMouseSet) {
    if (argc < 2) return;
    Window_SetMouse(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}
WINDOW_BUILTIN(F_WindowMouseSetLocked) {
    if (argc < 1) return;
    Window_SetMouseLocked(Arg_GetBool(args, 0));
}
WINDOW_BUILTIN(F_WindowMouseGetLocked) {
    RValue_AssignBool(&result, g_Window.mouseLocked);
}
WINDOW_BUILTIN(F_WindowMouseGetDeltaX) {
    Real(result, g_Window.mouseDeltaX);
}
WINDOW_BUILTIN(F_WindowMouseGetDeltaY) {
    Real(result, g_Window.mouseDeltaY);
}
WINDOW_BUILTIN(F_WindowViewMouseGetX) {
    if (argc < 1) return;
    int32_t x = 0, y = 0;
    ViewMouse(Arg_GetInt32(args, 0), &x, &y);
    Real(result, x);
}
WINDOW_BUILTIN(F_WindowViewMouseGetY) {
    if (argc < 1) return;
    int32_t x = 0, y = 0;
    ViewMouse(Arg_GetInt32(args, 0), &x, &y);
    Real(result, y);
}
WINDOW_BUILTIN(F_WindowViewsMouseGetX) {
    Real(result, MouseGetRoomX(0));
}
WINDOW_BUILTIN(F_WindowViewsMouseGetY) {
    Real(result, MouseGetRoomY(0));
}
