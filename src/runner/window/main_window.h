// The runner's one top-level window: its creation from the header's size and option flags, its
// placement on the screen, showing and destroying it, and WM_QUIT posted to it.
//
// The window is the platform window of platform/window/: an SDL2 window where a display can be
// opened, else the null window (the frame runs the same on both). It is created hidden and shown
// by the first presented frame, so no empty window is seen while the game starts.
#pragma once

#include <cstdint>

#include "gfx/main_window_state.h" // MainWindow_Get, g_WindowRecord

class PlatformWindow;

// Header option flags the window reads.
constexpr uint32_t WINDOW_OPTION_FULLSCREEN = 1u << 0;
constexpr uint32_t WINDOW_OPTION_KEEP_ASPECT = 1u << 4; // scale the other side when shrinking to the screen
constexpr uint32_t WINDOW_OPTION_SHOW_CURSOR = 1u << 5;
constexpr uint32_t WINDOW_OPTION_RESIZABLE = 1u << 6;
constexpr uint32_t WINDOW_OPTION_BORDERLESS = 1u << 14;

// Where and how big the window is made: the client size shrunk to the screen, then centred.
struct WindowLayoutInput {
    int32_t width, height; // the requested client size
    int32_t screenWidth, screenHeight;
    uint32_t optionFlags;   // the header's option flags
    bool wallpaper;         // no caption allowance, popup style
    int32_t captionHeight;  // SM_CYCAPTION
    int32_t frameX, frameY; // SM_CXFRAME, SM_CYFRAME
};
struct WindowLayout {
    int32_t clientWidth, clientHeight;
    int32_t frameWidth, frameHeight;
    int32_t frameX, frameY;   // frame's top-left, centred on the screen
    int32_t clientX, clientY; // client area's top-left on the screen
    bool fullscreen, borderless, resizable;
};
WindowLayout Runner_LayoutWindow(const WindowLayoutInput& in);

// Creates the main window with the header's client size (the "Create Window" stage). Failure
// prints "Failed to create mainwindow\n" and leaves no main window; the start-up goes on.
void Runner_CreateWindow(int32_t width, int32_t height);
// Shows the window, brings it to the top and the foreground (the debugger link uses it).
void Runner_ShowWindow();
// Destroys a window; for the main window the main window is then gone.
void Runner_DestroyWindow(PlatformWindow* window);

// Posts WM_QUIT to the main window (a thread WM_QUIT when there is none). Any thread.
void MainWindow_PostQuit();
// Shut-down: destroys the main window and drops every queued message with it.
void MainWindow_Destroy();
