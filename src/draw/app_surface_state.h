// The application surface: the off-screen target each frame's room is drawn into before it is
// copied onto the back buffer. The frame draw keeps it (app_surface.cpp); the window's mouse mapping
// reads whether this frame draws through it and its size (the letterbox and the port scale divide
// by it). The surface itself is an entry of the surface table, its id there
// GR_Surface_GetApplicationSurface(). Main thread only.
#pragma once

#include <cstdint>

struct AppSurfaceState {
    bool enabled = true;     // application_surface_enable
    bool drawEnabled = true; // application_surface_draw_enable: the frame copies it onto the back buffer
    bool inUse = false;      // the enabled flag as this frame's draw took it
    int32_t width = -1;      // the size it has or will be made with; -1 until the header sets it
    int32_t height = -1;
    int32_t keptWidth = -1; // the size when it was last disabled
    int32_t keptHeight = -1;
    bool pendingResize = false; // surface_resize of the application surface, done at the next frame
    int32_t pendingWidth = 0, pendingHeight = 0;
};
extern AppSurfaceState g_AppSurfaceState;

// application_surface_enable: an enabled surface first keeps its current size; then the flag.
void AppSurface_Enable(bool on);
// The size the next frame draw resizes the application surface to.
void AppSurface_RequestResize(int32_t width, int32_t height);
// Step one of the frame draw: the surface kept, made, resized or freed, and the in-use flag taken.
void AppSurface_Prepare();
// Copies the surface onto the current target at (x, y, width, height), letterboxed with keep
// aspect; with plain states the fixed-function switches are off for the copy. Nothing when the
// surface's texture is not there.
void AppSurface_DrawToBackBuffer(int32_t id, float x, float y, float width, float height, bool keepAspect,
                                 bool plainStates);
