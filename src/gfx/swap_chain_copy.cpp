#include "gfx/swap_chain_copy.h"

#include "base/console.h"
#include "gfx/display.h"
#include "gfx/display_internal.h"
#include "gfx/main_window_state.h"
#include "gfx/matrix_set.h"
#include "gfx/render_state.h"
#include "gfx/render_targets.h"
#include "gfx/shader_program.h"
#include "gfx/state_cache.h"
#include "gfx/texture.h"
#include "gfx/texture_stages.h"
#include "gfx/vertex_builder.h"
#include "platform/gpu/gpu.h"
#include "platform/shared_block/shared_block.h"
#include "platform/window/window.h"

using namespace display_detail;

namespace {

struct Vertex24 {
    float u, v;
    uint32_t colour;
    float x, y, z;
};

bool CentreOnADisplay(const PlatformWindow* window) {
    int x = 0, y = 0, w = 0, h = 0;
    window->GetPosition(&x, &y);
    window->GetClientSize(&w, &h);
    const int64_t cx = int64_t{x} + w / 2, cy = int64_t{y} + h / 2;
    for (int i = 0; i < window->DisplayCount(); ++i) {
        WindowDisplay display;
        if (!window->GetDisplay(i, &display)) continue;
        if (cx >= display.x && cx < int64_t{display.x} + display.width && cy >= display.y &&
            cy < int64_t{display.y} + display.height) {
            return true;
        }
    }
    return false;
}

} // namespace

bool Display_SwapChainNeedsRecreate(uint32_t flags) {
    const DisplayState& d = g_Display;
    if (g_Sync != d.recordedSync) {
        g_pDebugConsole->Output("VSync setting changed (was: %d, want: %d) - need to recreate swap chain\n",
                                d.recordedSync ? 1 : 0, g_Sync ? 1 : 0);
        return true;
    }
    if (flags != d.recordedFlags) {
        g_pDebugConsole->Output(
            "Screen flags changed (was: 0x%08X, want: 0x%08X) - need to recreate swap chain\n",
            d.recordedFlags, flags);
        return true;
    }
    // Exclusive full screen: the borderless mode keeps a windowed swap chain.
    const bool wantFullscreen = g_pSharedRunnerBlock->exclusiveFullscreen != 0;
    if (d.exclusive != wantFullscreen) {
        g_pDebugConsole->Output(
            "Fullscreen state changed (was: %d, want: %d) - need to recreate swap chain\n",
            d.exclusive ? 1 : 0, wantFullscreen ? 1 : 0);
        return true;
    }
    const bool needLegacy = wantFullscreen || (flags & kScreenFlagDiscard);
    if (needLegacy != d.legacy) {
        g_pDebugConsole->Output(
            "Swapchain API type changed (was legacy: %d, need legacy: %d) - need to recreate swap chain\n",
            d.legacy ? 1 : 0, needLegacy ? 1 : 0);
        return true;
    }
    // The containing output: the display nearest the window's centre. A centre on no display is
    // Direct3D's "output not currently available".
    if (!d.window) return false;
    if (!CentreOnADisplay(d.window)) {
        g_pDebugConsole->Output(
            "Swap chain output not currently available (window spanning monitors?) - will "
            "recreate\n");
        return true;
    }
    return d.window->DisplayOfCentre() != d.outputMonitor;
}

void Display_BlitToSwapChain() {
    DisplayState& d = g_Display;
    GRTexture* frame = GR_ScreenTexture();
    if (!GR_D3D_Device || !d.swapChain || !d.backBufferView || !frame) return;
    VertexBuilder_Flush();
    // 1. The back buffer as the target: the top entry copied up, its colour targets unbound.
    if (!GR_PushRenderTarget()) return;
    const BuiltinShaderScope builtinShaders;
    for (int slot = 3; slot >= 0; --slot) GR_SetRenderTarget(slot, nullptr, nullptr);
    // 2. Identity matrices.
    Matrix44 saved[3], identity;
    for (int i = 0; i < 3; ++i) GR_GetMatrix(i, &saved[i]);
    Matrix_Identity(&identity);
    for (int i = 0; i < 3; ++i) GR_SetMatrix(i, identity);
    // 3. The copy's states, the cache's own kept to be put back (blending included: putting it back
    // on regardless would leave the cache unlike the states the drawing code set).
    D3DStateCache_Save();
    D3DStateCache_SetRenderState(RS_BLENDENABLE, 0);
    D3DStateCache_SetRenderState(RS_COLORWRITEENABLE, 15);
    D3DStateCache_SetRenderState(RS_ALPHATESTENABLE, 0);
    D3DStateCache_SetRenderState(RS_CULLMODE, 0);
    D3DStateCache_SetRenderState(RS_ZTESTENABLE, 0);
    // 4. The back buffer's whole size.
    int viewport[4], scissor[4];
    GR_GetViewport(&viewport[0], &viewport[1], &viewport[2], &viewport[3]);
    GR_GetScissor(&scissor[0], &scissor[1], &scissor[2], &scissor[3]);
    GR_SetViewport(0, 0, d.backBufferWidth, d.backBufferHeight);
    // 5. The frame texture on a quad over the clip space: its row 0 at the top (y = 1).
    const int stage = GR_Shader_BaseTextureStage();
    GRTexture* stageTexture = RenderStateManager::GetTexture(stage);
    if (auto* v = static_cast<Vertex24*>(VertexBuilder_AllocVertices(PRIM_TRIANGLESTRIP, frame, 24, 4))) {
        v[0] = {0, 1, 0xFFFFFFFF, -1, -1, 0};
        v[1] = {0, 0, 0xFFFFFFFF, -1, 1, 0};
        v[2] = {1, 1, 0xFFFFFFFF, 1, -1, 0};
        v[3] = {1, 0, 0xFFFFFFFF, 1, 1, 0};
    }
    VertexBuilder_Flush();
    // 6. Everything back.
    for (int i = 0; i < 3; ++i) GR_SetMatrix(i, saved[i]);
    D3DStateCache_Restore();
    GR_SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    GR_SetScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    RestoreRenderTarget();
    GR_SetTexture(stage, stageTexture);
}
