// What the display asks of the layers above it, registered at start-up (null: nothing is done).
#pragma once

struct DisplayHooks {
    // Drains the main thread's window messages (the host's message pump).
    void (*processMessages)();
    // Frees every surface (the drawing built-ins' surface table).
    void (*freeAllSurfaces)();
};
extern DisplayHooks g_DisplayHooks;
