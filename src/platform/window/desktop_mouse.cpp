#include "platform/window/desktop_mouse.h"

#include <cstring>

#include "platform/window/sdl/sdl_window.h"
#include "platform/window/window.h"

namespace {
struct NullDesktopMouse {
    bool known = false;
    int x = 0, y = 0;
    uint32_t buttons = 0;
};
NullDesktopMouse g_NullMouse;

bool IsSdl(PlatformWindow* window) {
    return window && strcmp(window->BackendName(), "sdl") == 0;
}
} // namespace

void NullWindow_SetDesktopMouse(int x, int y, uint32_t buttons) {
    g_NullMouse = {true, x, y, buttons};
}

namespace platform {

bool DesktopMouse_GetState(PlatformWindow* window, int* x, int* y, uint32_t* buttons) {
    if (IsSdl(window)) return SdlWindow_DesktopMouse(x, y, buttons);
    if (!g_NullMouse.known) return false;
    *x = g_NullMouse.x;
    *y = g_NullMouse.y;
    *buttons = g_NullMouse.buttons;
    return true;
}

void DesktopMouse_MonitorOrigin(PlatformWindow* window, int* x, int* y) {
    *x = *y = 0;
    if (IsSdl(window)) SdlWindow_MonitorOrigin(window, x, y);
}

} // namespace platform
