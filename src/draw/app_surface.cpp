// The application surface's life across frames and its copy onto the back buffer.
#include <initializer_list>

#include "draw/app_surface_state.h"
#include "draw/letterbox.h"
#include "draw/screen_size.h"
#include "draw/surface_table.h"
#include "gfx/display.h"
#include "gfx/render_state.h"
#include "gfx/texture.h"
#include "gfx/texture_draw.h"
#include "gfx/texture_pages.h"
#include "gfx/vertex_builder.h"

void AppSurface_Enable(bool on) {
    AppSurfaceState& s = g_AppSurfaceState;
    if (s.enabled) {
        s.keptWidth = s.width;
        s.keptHeight = s.height;
    }
    s.enabled = on;
}

void AppSurface_RequestResize(int32_t width, int32_t height) {
    AppSurfaceState& s = g_AppSurfaceState;
    s.pendingResize = true;
    s.pendingWidth = width;
    s.pendingHeight = height;
}

void AppSurface_Prepare() {
    AppSurfaceState& s = g_AppSurfaceState;
    int32_t id = GR_Surface_GetApplicationSurface();
    if (s.enabled) {
        // Back on after a frame without it: the size it had when it was turned off (a size never
        // kept leaves the header's).
        if (!s.inUse && s.keptWidth > 0 && s.keptHeight > 0) {
            s.width = s.keptWidth;
            s.height = s.keptHeight;
        }
        if (id < 0 || !GR_Surface_Exists(id)) {
            id = GR_Surface_CreateApplicationSurface(s.width, s.height);
            if (id >= 0) Window_SetDefaultSize(s.width, s.height);
        }
        if (s.pendingResize) {
            s.pendingResize = false;
            if (id >= 0) GR_Surface_Resize(id, s.pendingWidth, s.pendingHeight);
            s.width = s.pendingWidth;
            s.height = s.pendingHeight;
        }
    } else {
        s.width = Display_BackBufferWidth();
        s.height = Display_BackBufferHeight();
        if (id >= 0 && GR_Surface_Exists(id)) GR_Surface_Free(id, true);
        GR_Surface_SetApplicationSurface(kNoApplicationSurface);
    }
    s.inUse = s.enabled;
}

void AppSurface_DrawToBackBuffer(int32_t id, float x, float y, float width, float height, bool keepAspect,
                                 bool plainStates) {
    VertexBuilder_Flush();
    const SurfaceEntry* surface = GR_Surface_Get(id);
    const TexturePage* page = surface ? TexturePage_Find(surface->colourTexture) : nullptr;
    if (!page || !page->texture || surface->width <= 0 || surface->height <= 0) return;
    const float sw = static_cast<float>(surface->width), sh = static_cast<float>(surface->height);
    const LetterboxRect r =
        keepAspect ? Letterbox_Fit(sw, sh, x, y, width, height) : LetterboxRect{x, y, width, height};
    if (plainStates) {
        // Culling, depth test, lighting, fog, blending, alpha test and stencil off for the copy;
        // the render states are put back afterwards.
        RenderStateManager::PushStates();
        for (int n : {RS_CULLMODE, RS_ZTESTENABLE, RS_LIGHTING, RS_FOGENABLE, RS_BLENDENABLE,
                      RS_ALPHATESTENABLE, RS_STENCILENABLE})
            RenderStateManager::SetRenderState(n, 0);
    }
    GR_Texture_Draw(surface->colourTexture, 0.0f, 0.0f, r.x, r.y, r.width / sw, r.height / sh, 0.0f, 0xFFFFFF,
                    1.0f);
    VertexBuilder_Flush();
    if (plainStates) RenderStateManager::PopStates(false);
}
