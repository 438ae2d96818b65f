// The main window's messages: the window procedure, the handler of messages that arrive without a
// window (and of the events the procedure hands on), and the keys as the input layer gets them.
//
// Keys reach the input layer as Windows virtual-key codes. Ctrl and Alt send their generic code
// (VK_CONTROL, VK_MENU) and then their sided code: 0xA2 / 0xA4 plus the extended bit of lParam, so
// the right-hand keys give 0xA3 / 0xA5. Shift's sides come from the key state (input layer).
// Main thread only, except where said.
#pragma once

#include <cstdint>

#include "gfx/main_window_state.h"
#include "platform/window/window.h"

intptr_t Runner_WndProc(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Messages without a window, and WM_SIZE (the size event), WM_ACTIVATE, WM_ACTIVATEAPP, WM_CHAR,
// WM_MOUSEMOVE, WM_MOUSEWHEEL and WM_DEVICECHANGE handed on by the window procedure.
void Runner_ThreadMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
// Adds the modifier bits (shift 1, alt 2, control 4) from the key state and calls the input
// layer's key handlers.
void Runner_KeyDown(int key, bool repeat);
void Runner_KeyUp(int key);

// The cursor shown over the client area: the one window_set_cursor chose (draw/window_state.h) when
// the header's option bit 5 shows the cursor, else none.
WindowCursor Runner_GameCursor();

// Window-message state, reset when a main window is created.
struct WindowMessageState {
    int32_t captureCount = 0; // mouse buttons held down inside the window
    bool resizing = false;    // between WM_SIZING and WM_EXITSIZEMOVE
};
extern WindowMessageState g_WindowMessageState;
void WindowMessages_Reset();

// Focus and activation handling print their lines on the debug console while this is set (the
// runner's debug events switch it).
extern bool g_LogActivation;

// The display-reset countdown and the canvas request are the window state's
// (gfx/main_window_state.h).

// The touch slots the pointer messages fill (10 contacts).
constexpr int WINDOW_TOUCH_SLOTS = 10;
struct TouchSlot {
    int32_t state;     // 0 free; TOUCH_DOWN or TOUCH_MOVED while in contact
    int32_t x, y;      // client coordinates
    int32_t pointerId; // -1: none
};
constexpr int32_t TOUCH_DOWN = 1;
constexpr int32_t TOUCH_MOVED = 2;
extern TouchSlot g_TouchSlots[WINDOW_TOUCH_SLOTS];
