#include "gfx/clear.h"

#include "gfx/display.h"
#include "gfx/matrix_set.h"
#include "gfx/render_state.h"
#include "gfx/render_targets.h"
#include "gfx/shader_program.h"
#include "gfx/state_cache.h"
#include "gfx/texture.h"
#include "gfx/vertex_builder.h"
#include "platform/gpu/gpu.h"

namespace {

uint32_t g_LastClearColour = 0;

struct Vertex16 {
    float x, y, z;
    uint32_t colour;
};

// The colour targets (textures, or the back buffer as one target) and the depth view of the top
// entry, with the first target's size.
struct Targets {
    GRTexture* textures[4] = {};
    gpu::RenderTargetView* views[4] = {};
    int count = 0;
    gpu::DepthStencilView* depth = nullptr;
    int width = 0, height = 0;
};

Targets CollectTargets() {
    Targets t;
    const RenderTargetEntry& top = GR_RenderTargetTop();
    for (GRTexture* texture : top.colours) {
        if (!texture) continue;
        GR_Texture_EnsureGPU(texture, false, -1, nullptr, 0, 0);
        if (t.count == 0) t.width = texture->width, t.height = texture->height;
        t.textures[t.count] = texture;
        t.views[t.count++] = texture->d3d ? texture->d3d->rtv : nullptr;
    }
    if (top.depth && top.depth->d3d) t.depth = top.depth->d3d->dsv;
    if (t.count == 0) {
        t.views[t.count++] = Display_BackBufferView();
        t.depth = Display_BackBufferDepthView();
        t.width = Display_BackBufferWidth();
        t.height = Display_BackBufferHeight();
    }
    return t;
}

void ClearDirect(const Targets& t, uint32_t colour, float depth, int stencil, uint32_t flags) {
    D3DStateCache_Save();
    if (flags & kClearColour) {
        g_LastClearColour = colour;
        const float rgba[4] = {(colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
                               ((colour >> 16) & 0xFF) / 255.0f, ((colour >> 24) & 0xFF) / 255.0f};
        for (int i = 0; i < t.count; ++i) {
            if (t.views[i]) GR_D3D_Context->ClearRenderTargetView(t.views[i], rgba);
        }
    }
    if ((flags & (kClearDepthBuffer | kClearStencilBuffer)) && t.depth) {
        const uint32_t clearFlags = ((flags & kClearDepthBuffer) ? gpu::kClearDepth : 0) |
                                    ((flags & kClearStencilBuffer) ? gpu::kClearStencil : 0);
        GR_D3D_Context->ClearDepthStencilView(t.depth, clearFlags, depth,
                                              static_cast<uint8_t>(stencil & 0xFF));
    }
    D3DStateCache_Restore();
}

// A quad over the whole clip space, so over exactly the viewport.
void DrawClearQuad(uint32_t colour, float depth) {
    if (auto* v = static_cast<Vertex16*>(VertexBuilder_AllocVertices(PRIM_TRIANGLESTRIP, nullptr, 16, 4))) {
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
        for (int i = 0; i < 4; ++i) v[i] = {corners[i][0], corners[i][1], depth, colour};
    }
    VertexBuilder_Flush();
}

void ClearByQuads(const Targets& t, uint32_t colour, float depth, int stencil, uint32_t flags) {
    VertexBuilder_Flush();
    // The colour pair draws the quads; a user shader is set aside first, so none of its uniforms
    // sees the identity matrices, and comes back last.
    const BuiltinShaderScope builtinShaders;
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
    if (clearDepth) {
        D3DStateCache_SetRenderState(RS_ZFUNC, 8);
        D3DStateCache_SetRenderState(RS_ZWRITEENABLE, 1);
    }
    const bool clearStencil = flags & kClearStencilBuffer;
    D3DStateCache_SetRenderState(RS_STENCILENABLE, clearStencil ? 1 : 0);
    if (clearStencil) {
        D3DStateCache_SetRenderState(RS_STENCILFUNC, 8);
        D3DStateCache_SetRenderState(RS_STENCILREADMASK, 0xFFFFFFFF);
        D3DStateCache_SetRenderState(RS_STENCILWRITEMASK, 0xFFFFFFFF);
        D3DStateCache_SetRenderState(RS_STENCILPASS, 3);
        D3DStateCache_SetRenderState(RS_STENCILREF, static_cast<uint32_t>(stencil));
    }
    if (t.count == 1) {
        DrawClearQuad(colour, depth);
    } else {
        // One target at a time, alone in slot 0 and standing in its own depth slot: no depth buffer.
        GR_PushRenderTarget();
        for (int i = 0; i < t.count; ++i) {
            for (int slot = 3; slot >= 1; --slot) GR_SetRenderTarget(slot, nullptr, nullptr);
            GR_SetRenderTarget(0, t.textures[i], nullptr);
            DrawClearQuad(colour, depth);
        }
        RestoreRenderTarget();
    }
    for (int i = 0; i < 3; ++i) GR_SetMatrix(i, saved[i]);
    D3DStateCache_Restore();
}

} // namespace

uint32_t Graphics_LastClearColour() {
    return g_LastClearColour;
}

void Graphics_Clear(uint32_t colour, float depth, int stencil, uint32_t flags) {
    if (!GR_D3D_Device || flags == 0) return;
    const Targets targets = CollectTargets();
    int vx, vy, vw, vh;
    GR_GetViewport(&vx, &vy, &vw, &vh);
    if (vx == 0 && vy == 0 && vw == targets.width && vh == targets.height) {
        ClearDirect(targets, colour, depth, stencil, flags);
    } else {
        ClearByQuads(targets, colour, depth, stencil, flags);
    }
}
