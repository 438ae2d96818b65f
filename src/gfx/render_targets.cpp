// The render-target stack, viewport and scissor.
#include "gfx/render_targets.h"

#include "gfx/display.h"
#include "gfx/texture.h"
#include "gfx/texture_stages.h"
#include "gfx/vertex_builder.h"
#include "platform/gpu/gpu.h"

#include <cstring>

namespace {

constexpr int kStackEntries = 9;

RenderTargetEntry g_Stack[kStackEntries] = {};
int g_Top = 0;
int g_Viewport[4] = {};
int g_Scissor[4] = {};

} // namespace

const RenderTargetEntry& GR_RenderTargetTop() {
    return g_Stack[g_Top];
}

int GR_RenderTargetTopIndex() {
    return g_Top;
}

bool GR_PushRenderTarget() {
    if (g_Top >= kStackEntries - 1) return false;
    g_Stack[g_Top + 1] = g_Stack[g_Top];
    ++g_Top;
    return true;
}

bool RestoreRenderTarget() {
    VertexBuilder_Flush();
    if (g_Top > 0) --g_Top;
    GR_ApplyRenderTargets();
    return true;
}

bool GR_SetRenderTarget(int slot, GRTexture* colour, GRTexture* depth) {
    VertexBuilder_Flush();
    if (slot < 0 || slot > 3) return false;
    RenderTargetEntry& top = g_Stack[g_Top];
    top.colours[slot] = colour;
    if (slot == 0) top.depth = depth ? depth : colour;
    GR_ApplyRenderTargets();
    return true;
}

void GR_ApplyRenderTargets() {
    if (!GR_D3D_Device) return;
    const RenderTargetEntry& top = g_Stack[g_Top];
    gpu::RenderTargetView* views[4] = {};
    bool anyColour = false;
    for (int i = 0; i < 4; ++i) {
        GRTexture* t = top.colours[i];
        if (!t) continue;
        GR_Texture_EnsureGPU(t, false, -1, nullptr, 0, 0);
        if (t->d3d && (t->d3d->flags & kTexRecordMultisampled)) t->d3d->flags |= kTexRecordUnresolved;
        views[i] = t->d3d ? t->d3d->rtv : nullptr;
        anyColour |= views[i] != nullptr;
        for (int stage = 0; stage < 8; ++stage) {
            if (GR_BoundTextures[stage] == t) GR_BindTextureStage(stage, nullptr, true);
        }
    }
    gpu::DepthStencilView* depth = nullptr;
    if (top.depth) {
        GR_Texture_EnsureGPU(top.depth, false, -1, nullptr, 0, 0);
        depth = top.depth->d3d ? top.depth->d3d->dsv : nullptr;
    }
    if (!anyColour && !depth) {
        views[0] = Display_BackBufferView();
        depth = Display_BackBufferDepthView();
    }
    GR_D3D_Context->OMSetRenderTargets(4, views, depth);
}

void GR_ResetRenderTargets() {
    memset(g_Stack, 0, sizeof g_Stack);
    g_Top = 0;
}

void GR_RenderTargets_Forget(const GRTexture* texture, int last) {
    if (last < 0) last = kStackEntries - 1;
    for (int i = 0; i <= last && i < kStackEntries; ++i) {
        for (GRTexture*& c : g_Stack[i].colours) {
            if (c == texture) c = nullptr;
        }
        if (g_Stack[i].depth == texture) g_Stack[i].depth = nullptr;
    }
}

bool GR_RenderTargets_HoldColour(const GRTexture* texture) {
    for (int i = 0; i <= g_Top; ++i) {
        for (const GRTexture* c : g_Stack[i].colours) {
            if (c == texture) return true;
        }
    }
    return false;
}

void GR_SetViewport(int x, int y, int width, int height) {
    g_Viewport[0] = x, g_Viewport[1] = y, g_Viewport[2] = width, g_Viewport[3] = height;
    memcpy(g_Scissor, g_Viewport, sizeof g_Scissor);
    if (!GR_D3D_Device) return;
    const gpu::Viewport viewport{float(x), float(y), float(width), float(height), 0.0f, 1.0f};
    GR_D3D_Context->RSSetViewports(1, &viewport);
    const gpu::Rect scissor{x, y, x + width, y + height};
    GR_D3D_Context->RSSetScissorRects(1, &scissor);
}

void GR_SetScissor(int x, int y, int width, int height) {
    g_Scissor[0] = x, g_Scissor[1] = y, g_Scissor[2] = width, g_Scissor[3] = height;
    if (!GR_D3D_Device) return;
    const gpu::Rect scissor{x, y, x + width, y + height};
    GR_D3D_Context->RSSetScissorRects(1, &scissor);
}

void GR_GetViewport(int* x, int* y, int* width, int* height) {
    *x = g_Viewport[0], *y = g_Viewport[1], *width = g_Viewport[2], *height = g_Viewport[3];
}

void GR_GetScissor(int* x, int* y, int* width, int* height) {
    *x = g_Scissor[0], *y = g_Scissor[1], *width = g_Scissor[2], *height = g_Scissor[3];
}
