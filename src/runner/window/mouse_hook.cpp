#include "runner/window/mouse_hook.h"

#include <algorithm>

#include "base/console.h"
#include "base/timing.h"
#include "platform/window/desktop_mouse.h"
#include "platform/window/window.h"
#include "runner/frame/frame.h"
#include "runner/host_state.h"
#include "runner/window/main_window.h"
#include "runner/window/window_messages.h"
#include "world/frame_timing.h"

namespace {

constexpr int64_t kWaitMicros = 33000;
constexpr double kDefaultSpeed = 60.0;

bool g_Hooked = false;
bool g_TimerArmed = false;
int64_t g_TimerDeadline = 0;

struct DesktopPointer {
    bool known = false;
    int x = 0, y = 0;
    uint32_t buttons = 0;
};
DesktopPointer g_Last;

struct ButtonMessages {
    uint32_t bit, down, up;
    uintptr_t xButton; // the high word of wParam for the X buttons
};
constexpr ButtonMessages kButtons[] = {
    {DESKTOP_MOUSE_LEFT, WM_LBUTTONDOWN, WM_LBUTTONUP, 0},
    {DESKTOP_MOUSE_RIGHT, WM_RBUTTONDOWN, WM_RBUTTONUP, 0},
    {DESKTOP_MOUSE_MIDDLE, WM_MBUTTONDOWN, WM_MBUTTONUP, 0},
    {DESKTOP_MOUSE_X1, WM_XBUTTONDOWN, WM_XBUTTONUP, XBUTTON1},
    {DESKTOP_MOUSE_X2, WM_XBUTTONDOWN, WM_XBUTTONUP, XBUTTON2},
};

uintptr_t HeldFlags(uint32_t buttons) {
    uintptr_t flags = 0;
    if (buttons & DESKTOP_MOUSE_LEFT) flags |= MK_LBUTTON;
    if (buttons & DESKTOP_MOUSE_RIGHT) flags |= MK_RBUTTON;
    if (buttons & DESKTOP_MOUSE_MIDDLE) flags |= MK_MBUTTON;
    if (buttons & DESKTOP_MOUSE_X1) flags |= MK_XBUTTON1;
    if (buttons & DESKTOP_MOUSE_X2) flags |= MK_XBUTTON2;
    return flags;
}

} // namespace

void Runner_SetMouseHook(bool on) {
    if (on == g_Hooked) return;
    if (on) {
        g_pErrorConsole->Output("#######!!!!!####### Hooking Mouse Input\n");
        g_Hooked = true;
        g_Last = DesktopPointer{};
        g_TimerWaitMode = true;
        g_FrameWaitSection = false;
        Runner_ArmFrameTimer();
    } else {
        g_Hooked = false;
        g_TimerArmed = false;
        g_TimerWaitMode = false;
    }
}

bool MouseHook_Installed() {
    return g_Hooked;
}

void Runner_ArmFrameTimer() {
    if (!g_Hooked) return;
    const double speed = Timing_GetFPS();
    const double fps = speed > 0 ? speed : kDefaultSpeed;
    g_TimerDeadline = Timing_Time() + static_cast<int64_t>(1000000.0 / fps);
    g_TimerArmed = true;
}

void Runner_FrameTimerProc() {
    Runner_Frame();
    Runner_ArmFrameTimer();
}

void Runner_TimerWaitStep() {
    MouseHook_Poll();
    const int64_t now = Timing_Time();
    if (g_TimerArmed && now >= g_TimerDeadline) {
        g_TimerArmed = false;
        Runner_FrameTimerProc();
        return;
    }
    const int64_t wait = g_TimerArmed ? std::min(kWaitMicros, g_TimerDeadline - now) : kWaitMicros;
    platform::WaitMessage(static_cast<uint32_t>((wait + 999) / 1000));
}

void MouseHook_Poll() {
    PlatformWindow* window = MainWindow_Get();
    if (!g_Hooked || !window) return;
    int x = 0, y = 0;
    uint32_t buttons = 0;
    if (!platform::DesktopMouse_GetState(window, &x, &y, &buttons)) return;
    int originX = 0, originY = 0;
    platform::DesktopMouse_MonitorOrigin(window, &originX, &originY);
    const intptr_t position = MAKELPARAM(x - originX, y - originY);
    if (!g_Last.known || x != g_Last.x || y != g_Last.y)
        Runner_WndProc(window, WM_MOUSEMOVE, HeldFlags(buttons), position);
    for (const ButtonMessages& b : kButtons) {
        const bool held = buttons & b.bit;
        const bool was = g_Last.known && (g_Last.buttons & b.bit);
        if (held == was) continue;
        Runner_WndProc(window, held ? b.down : b.up, HeldFlags(buttons) | (b.xButton << 16), position);
    }
    g_Last = {true, x, y, buttons};
}
