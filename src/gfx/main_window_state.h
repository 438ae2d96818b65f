// The runner's main window as the display and the drawing code see it: the platform window frames
// are presented to, which the host sets when it creates the window and clears when it destroys it
// (runner/window/main_window.h), and the display's requests of the window. The window state a game
// change hands on (sizes, styles, focus, full screen, the first-frame counter) is the shared runner
// block (platform/shared_block/shared_block.h).
#pragma once

#include <atomic>
#include <cstdint>

class PlatformWindow;

// The display-reset request: the window procedure and the display set it to 1 (after a resize, a
// lost full screen, a monitor change, a tearing switch); the frame counts it down and resets the
// display at 1.
extern int32_t g_DisplayResetCountdown;
// The canvas size the next display reset asks for (-1 by -1: none).
extern int32_t g_CanvasRequestWidth;
extern int32_t g_CanvasRequestHeight;
// The window size asked for by the game (window_set_size; -1 by -1: none).
extern int32_t g_WindowRequestWidth;
extern int32_t g_WindowRequestHeight;

// A window position asked for while a display reset was pending (window_set_position), applied
// by the reset; and the reset's request to centre the window after it has run (window_center,
// borderless full screen). Both are cleared by every display reset.
extern bool g_WindowPositionPending;
extern int32_t g_WindowPendingX;
extern int32_t g_WindowPendingY;
extern bool g_WindowCentreRequest;

// The main window, null when there is none. Any thread may read it.
extern std::atomic<PlatformWindow*> g_MainWindow;
inline PlatformWindow* MainWindow_Get() {
    return g_MainWindow.load();
}
