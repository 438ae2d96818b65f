// The runner's main window as the display and the drawing code see it: the platform window frames
// are presented to, which the host sets when it creates the window and clears when it destroys it
// (runner/window/main_window.h), and the window record the host keeps for a game switch.
#pragma once

#include <atomic>
#include <cstdint>

class PlatformWindow;

// The window record of the shared runner block: what a game switch hands to the next game.
struct WindowRecord {
    int32_t windowWidth = 0, windowHeight = 0; // client size
    int32_t frameWidth = 0, frameHeight = 0;   // client plus decorations
    int32_t x = 0, y = 0;                      // the frame's top-left on the screen
    bool resizable = false;
    bool borderless = false;
    bool fullscreenStyle = false;
    int32_t savedWidth = 0, savedHeight = 0; // the windowed size kept while full screen
    bool focus = false;
    bool shouldBeFullscreen = false;
    bool isFullscreen = false;
    bool altFullscreen = false;          // the alternative full-screen mode of the drawing code
    int32_t minWidth = 0, minHeight = 0; // client size limits; 0: none
    int32_t maxWidth = 0, maxHeight = 0;
};
extern WindowRecord g_WindowRecord;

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
// The shared runner block's first-present counter (offset 88): raised once, at the first present;
// a game that started this one through a game change waits for it to change.
extern std::atomic<uint32_t> g_FirstPresentCounter;

// The main window, null when there is none. Any thread may read it.
extern std::atomic<PlatformWindow*> g_MainWindow;
inline PlatformWindow* MainWindow_Get() {
    return g_MainWindow.load();
}
