// The application surface as the window's mouse mapping reads it: whether this frame draws through
// it, and its size (the letterbox and the port scale divide by it).
//
// LEAST(draw): the frame draw does not make the application surface yet; each frame it is not in
// use and its size follows the back buffer, as a disabled surface's does. The frame draw's own
// state (switches, id, kept and pending sizes) replaces this.
#pragma once

#include <cstdint>

struct AppSurfaceState {
    bool enabled = true;
    bool inUse = false; // the enabled flag as this frame's draw took it
    int32_t width = -1; // -1 until first set
    int32_t height = -1;
};
extern AppSurfaceState g_AppSurfaceState;
