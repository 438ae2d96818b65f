// What the display asks of the layers above it, registered at start-up (null: nothing is done).
#pragma once

struct DisplayHooks {
    // Drains the main thread's window messages (the host's message pump).
    void (*processMessages)();
    // Frees every surface (the drawing built-ins' surface table).
    void (*freeAllSurfaces)();
    // Moves a window that lies off every monitor back onto the nearest (the window built-ins).
    void (*keepOnVisibleMonitor)();
    // Whether the runner runs as a live wallpaper (the host): the display never starts in full
    // screen then, and the window is not moved by the game.
    bool (*wallpaperMode)();
};
extern DisplayHooks g_DisplayHooks;

// The live-wallpaper mode as the hook tells it (false without one).
inline bool Display_WallpaperMode() {
    return g_DisplayHooks.wallpaperMode && g_DisplayHooks.wallpaperMode();
}
