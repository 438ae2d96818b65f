// The runner's one top-level window: its creation from the header's size and option flags, its
// placement on the screen, showing and destroying it, and WM_QUIT posted to it.
//
// The window is the platform window of platform/window/: an SDL2 window where a display can be
// opened, else the null window (the frame runs the same on both). It is created hidden and shown
// by the first presented frame, so no empty window is seen while the game starts.
#pragma once

#include <cstdint>

#include "gfx/main_window_state.h" // MainWindow_Get

class PlatformWindow;

// Header option flags the window reads.
constexpr uint32_t WINDOW_OPTION_FULLSCREEN = 1u << 0;
constexpr uint32_t WINDOW_OPTION_KEEP_ASPECT = 1u << 4; // scale the other side when shrinking to the screen
constexpr uint32_t WINDOW_OPTION_SHOW_CURSOR = 1u << 5;
constexpr uint32_t WINDOW_OPTION_RESIZABLE = 1u << 6;
constexpr uint32_t WINDOW_OPTION_BORDERLESS = 1u << 14;

// The window state lives in the shared runner block (platform/shared_block/shared_block.h): what a
// game change hands to the next game.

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
    uint32_t windowedStyle;   // caption, system menu, minimise box; the resizable frame when resizable
    uint32_t borderlessStyle; // WS_POPUP | WS_SYSMENU
    uint32_t createStyle;     // WS_POPUP full screen (or wallpaper), the borderless style, else windowed
};
WindowLayout Runner_LayoutWindow(const WindowLayoutInput& in);

// Creates the main window with the header's client size (the "Create Window" stage). Failure
// prints "Failed to create mainwindow\n" and leaves no main window; the start-up goes on.
//
// A fresh start lays the window out from the size and the header's options and records it in the
// shared runner block: client size (0, 4), frame size (8, 12), frame position (16, 20), the styles
// (32 to 44), the windowed size while full screen (24, 28) and the window's handle (72). A game
// started by a game change takes its window from the block instead: the client area at the
// position (16, 20) with the size (0, 4), the frame from the style at 32, the styles 36 to 44 and
// the placement record's show state; its frame size goes to 8 and 12. Either way the window stays
// hidden until the first presented frame.
void Runner_CreateWindow(int32_t width, int32_t height);
// Shows the window, brings it to the top and the foreground (the debugger link uses it).
void Runner_ShowWindow();
// Destroys a window; for the main window the main window is then gone.
void Runner_DestroyWindow(PlatformWindow* window);

// Posts WM_QUIT to the main window (a thread WM_QUIT when there is none). Any thread.
void MainWindow_PostQuit();
// Shut-down: destroys the main window and drops every queued message with it.
void MainWindow_Destroy();
