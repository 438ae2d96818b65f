#include "gfx/clear.h"

#include "gfx/display.h"
#include "gfx/matrix_set.h"
#include "gfx/render_state.h"
#include "gfx/state_cache.h"
#include "gfx/texture.h"
#include "gfx/vertex_builder.h"
#include "platform/gpu/gpu.h"

#include <cstring>

namespace {

uint32_t g_LastClearColour = 0;

struct Vertex16 {
    float x, y, z;
    uint32_t colour;
};

} // namespace

uint32_t Graphics_LastClearColour() {
    return g_LastClearColour;
}

void Graphics_Clear(uint32_t colour, float depth, int stencil, uint32_t flags) {
    if (!GR_D3D_Device || flags == 0) return;
    const RenderTargetEntry& top = GR_RenderTargetTop();
    gpu::RenderTargetView* views[4] = {};
    int count = 0, width = 0, height = 0;
    for (GRTexture* t : top.colours) {
        if (!t) continue;
        GR_Texture_EnsureGPU(t, false, -1, nullptr, 0, 0);
        if (!t->d3d || !t->d3d->rtv) continue;
        if (count == 0) width = t->width, height = t->height;
        views[count++] = t->d3d->rtv;
    }
    gpu::DepthStencilView* depthView = top.depth && top.depth->d3d ? top.depth->d3d->dsv : nullptr;
    if (count == 0) {
        views[count++] = Display_BackBufferView();
        depthView = Display_BackBufferDepthView();
        width = Display_BackBufferWidth();
        height = Display_BackBufferHeight();
    }
    int vx, vy, vw, vh;
    GR_GetViewport(&vx, &vy, &vw, &vh);
    if (vx == 0 && vy == 0 && vw == width && vh == height) {
        if (flags & kClearColour) {
            g_LastClearColour = colour;
            const float rgba[4] = {(colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
                                   ((colour >> 16) & 0xFF) / 255.0f, ((colour >> 24) & 0xFF) / 255.0f};
            for (int i = 0; i < count; ++i) {
                if (views[i]) GR_D3D_Context->ClearRenderTargetView(views[i], rgba);
            }
        }
        if ((flags & (kClearDepthBuffer | kClearStencilBuffer)) && depthView) {
            const uint32_t clearFlags = ((flags & kClearDepthBuffer) ? gpu::kClearDepth : 0) |
                                        ((flags & kClearStencilBuffer) ? gpu::kClearStencil : 0);
            GR_D3D_Context->ClearDepthStencilView(depthView, clearFlags, depth,
                                                  static_cast<uint8_t>(stencil & 0xFF));
        }
        return;
    }
    // Inside the viewport only: a quad over the whole clip space with identity matrices and forced
    // states, which are put back afterwards.
    VertexBuilder_Flush();
    Matrix44 saved[3], identity;
    for (int i = 0; i < 3; ++i) GR_GetMatrix(i, &saved[i]);
    Matrix_Identity(&identity);
    for (int i = 0; i < 3; ++i) GR_SetMatrix(i, identity);
    D3DStateCache_Save();
    D3DStateCache_SetRenderState(RS_CULLMODE, 0);
    D3DStateCache_SetRenderState(RS_ALPHATESTENABLE, 0);
    D3DStateCache_SetRenderState(RS_BLENDENABLE, 0);
    D3DStateCache_SetRenderState(RS_COLORWRITEENABLE, (flags & kClearColour) ? 15 : 0);
    const bool clearDepth = flags & kClearDepthBuffer;
    D3DStateCache_SetRenderState(RS_ZTESTENABLE, clearDepth ? 1 : 0);
    D3DStateCache_SetRenderState(RS_ZFUNC, 8);
    D3DStateCache_SetRenderState(RS_ZWRITEENABLE, clearDepth ? 1 : 0);
    const bool clearStencil = flags & kClearStencilBuffer;
    D3DStateCache_SetRenderState(RS_STENCILENABLE, clearStencil ? 1 : 0);
    if (clearStencil) {
        D3DStateCache_SetRenderState(RS_STENCILFUNC, 8);
        D3DStateCache_SetRenderState(RS_STENCILREADMASK, 0xFFFFFFFF);
        D3DStateCache_SetRenderState(RS_STENCILWRITEMASK, 0xFFFFFFFF);
        D3DStateCache_SetRenderState(RS_STENCILPASS, 3);
        D3DStateCache_SetRenderState(RS_STENCILREF, static_cast<uint32_t>(stencil));
    }
    if (auto* v = static_cast<Vertex16*>(VertexBuilder_AllocVertices(PRIM_TRIANGLESTRIP, nullptr, 16, 4))) {
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
        for (int i = 0; i < 4; ++i) v[i] = {corners[i][0], corners[i][1], depth, colour};
        VertexBuilder_Flush();
    }
    for (int i = 0; i < 3; ++i) GR_SetMatrix(i, saved[i]);
    D3DStateCache_Restore();
}
