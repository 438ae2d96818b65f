// What every window backend shares: sent messages, capture, cursor, the default procedure, the
// choice of backend and the system metrics.
#include "platform/window/window.h"

#include "platform/window/null/null_window.h"
#include "platform/window/sdl/sdl_window.h"
#include "platform/window/window_backend.h"

#include <cstdlib>
#include <cstring>

namespace {

std::string g_error; // why the last PlatformWindow_Create failed

bool EnvIs(const char* name, const char* value) {
    const char* v = std::getenv(name);
    return v && std::strcmp(v, value) == 0;
}

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

bool HasDisplay() {
    return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
}

} // namespace

intptr_t PlatformWindow::SendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return proc_ ? proc_(this, message, wParam, lParam) : 0;
}

void PlatformWindow::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    platform::PostMessage(this, message, wParam, lParam);
}

void PlatformWindow::ScreenToClient(int* x, int* y) const {
    int cx = 0, cy = 0;
    GetPosition(&cx, &cy);
    *x -= cx, *y -= cy;
}

void PlatformWindow::ClientToScreen(int* x, int* y) const {
    int cx = 0, cy = 0;
    GetPosition(&cx, &cy);
    *x += cx, *y += cy;
}

void PlatformWindow::SetCapture() {
    if (capture_) return;
    capture_ = true;
    NativeCapture(true);
}

void PlatformWindow::ReleaseCapture() {
    if (!capture_) return;
    capture_ = false;
    NativeCapture(false);
    SendMessage(WM_CAPTURECHANGED, 0, 0);
}

void PlatformWindow::LoseCapture() {
    if (!capture_) return;
    capture_ = false;
    NativeCapture(false);
}

void PlatformWindow::SetCursor(WindowCursor cursor) {
    cursor_ = cursor;
    NativeCursor(cursor);
}

const char* PlatformWindow_ChooseBackend() {
    if (EnvIs("SKARROW_WINDOW", "null")) return "null";
    if (EnvIs("SKARROW_WINDOW", "sdl")) return "sdl";
    return HasDisplay() && SdlVideo_Probe(nullptr) ? "sdl" : "null";
}

PlatformWindow* PlatformWindow_Create(const WindowCreateParams& params) {
    g_error.clear();
    if (params.width <= 0 || params.height <= 0) {
        g_error = "window size must be above 0";
        return nullptr;
    }
    if (std::strcmp(PlatformWindow_ChooseBackend(), "sdl") == 0) {
        PlatformWindow* w = SdlWindow_Create(params, &g_error);
        // Only a forced SDL backend fails outright; otherwise a window is better than none.
        if (w || EnvIs("SKARROW_WINDOW", "sdl")) return w;
    }
    return NullWindow_Create(params);
}

void PlatformWindow_Destroy(PlatformWindow* window) {
    if (!window) return;
    window->SendMessage(WM_DESTROY, 0, 0);
    window->NativeDestroy();
    platform::window_internal::ForgetWindow(window);
    delete window;
}

const char* PlatformWindow_Error() {
    return g_error.c_str();
}

namespace platform {

intptr_t DefWindowProc(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!window) return 0;
    switch (message) {
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (HIWORD(static_cast<uint64_t>(lParam)) & KF_ALTDOWN))
            return window->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCHAR:
        return window->SendMessage(WM_SYSCOMMAND, SC_KEYMENU, static_cast<intptr_t>(wParam));
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            return window->SendMessage(WM_CLOSE, 0, 0);
        case SC_MINIMIZE:
            window->Show(SW_MINIMIZE);
            return 0;
        case SC_MAXIMIZE:
            window->Show(SW_MAXIMIZE);
            return 0;
        case SC_RESTORE:
            window->Show(SW_RESTORE);
            return 0;
        default:
            return 0;
        }
    case WM_CLOSE:
        PlatformWindow_Destroy(window);
        return 0;
    case WM_ERASEBKGND:
    case WM_NCACTIVATE:
        return 1;
    default:
        return 0;
    }
}

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        int w = 0, h = 0;
        if (std::strcmp(PlatformWindow_ChooseBackend(), "sdl") != 0 || !SdlVideo_ScreenSize(&w, &h))
            NullWindow_GetScreenSize(&w, &h);
        return index == SM_CXSCREEN ? w : h;
    }
    case SM_CYCAPTION:
        return 23;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    default:
        return 0;
    }
}

namespace window_internal {

void AppendActivation(PlatformWindow* window, bool active, std::vector<WindowMessage>& out) {
    if (active) {
        out.push_back({window, WM_ACTIVATEAPP, 1, 0});
        out.push_back({window, WM_NCACTIVATE, 1, 0});
        out.push_back({window, WM_ACTIVATE, WA_ACTIVE, 0});
        out.push_back({window, WM_SETFOCUS, 0, 0});
    } else {
        out.push_back({window, WM_NCACTIVATE, 0, 0});
        out.push_back({window, WM_ACTIVATE, WA_INACTIVE, 0});
        out.push_back({window, WM_ACTIVATEAPP, 0, 0});
        out.push_back({window, WM_KILLFOCUS, 0, 0});
    }
}

} // namespace window_internal
} // namespace platform

int PlatformWindow::DisplayOfCentre() const {
    int x = 0, y = 0, w = 0, h = 0;
    GetPosition(&x, &y);
    GetClientSize(&w, &h);
    const int64_t cx = int64_t(x) + w / 2, cy = int64_t(y) + h / 2;
    int nearest = -1;
    int64_t best = INT64_MAX;
    for (int i = 0; i < DisplayCount(); ++i) {
        WindowDisplay d;
        if (!GetDisplay(i, &d)) continue;
        // Distance from the rectangle on each axis (0 inside it).
        const int64_t dx = cx < d.x                       ? d.x - cx
                           : cx >= int64_t(d.x) + d.width ? cx - (int64_t(d.x) + d.width - 1)
                                                          : 0;
        const int64_t dy = cy < d.y                        ? d.y - cy
                           : cy >= int64_t(d.y) + d.height ? cy - (int64_t(d.y) + d.height - 1)
                                                           : 0;
        const int64_t distance = dx * dx + dy * dy;
        if (distance < best) best = distance, nearest = i;
    }
    return nearest;
}
