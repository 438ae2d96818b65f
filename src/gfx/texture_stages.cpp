// Binding textures to the 8 sampler stages.
#include "gfx/texture_stages.h"

#include "base/console.h"
#include "gfx/display.h"
#include "gfx/render_state.h"
#include "gfx/render_targets.h"
#include "gfx/state_cache.h"
#include "gfx/texture.h"
#include "platform/gpu/gpu.h"

GRTexture* GR_BoundTextures[8] = {};

namespace {

uint64_t g_BindCount = 0;

// The fallback texture's view, made (and resolved) as needed; null without a fallback.
gpu::ShaderResourceView* FallbackView() {
    GRTexture* fallback = GR_FallbackTexture();
    if (!fallback) return nullptr;
    GR_Texture_EnsureGPU(fallback, true, -1, nullptr, 0, 0);
    return fallback->d3d ? fallback->d3d->srv : nullptr;
}

void Bind(int stage, gpu::ShaderResourceView* view) {
    GR_D3D_Context->PSSetShaderResources(static_cast<uint32_t>(stage), 1, &view);
    ++g_BindCount;
}

} // namespace

void GR_SetTexture(int stage, GRTexture* texture) {
    RenderStateManager::SetTexture(stage, texture);
    GR_BindTextureStage(stage, texture, false);
}

void GR_BindTextureStage(int stage, GRTexture* texture, bool force) {
    if (stage < 0 || stage > 7) return;
    if (!force) {
        if (GR_BoundTextures[stage] == texture) return;
        if (GR_RenderTargetTopIndex() > 0 && texture) {
            const RenderTargetEntry& top = GR_RenderTargetTop();
            if (top.depth == texture) {
                g_pDebugConsole->Output(
                    "Trying to set texture that is also bound as depth buffer - bailing...\n");
                return;
            }
            for (GRTexture* c : top.colours) {
                if (c == texture) {
                    g_pDebugConsole->Output(
                        "Trying to set texture that is also bound as surface - bailing...\n");
                    return;
                }
            }
        }
    }
    if (!GR_D3D_Device) return;
    if (!texture) {
        GR_BoundTextures[stage] = nullptr;
        Bind(stage, FallbackView());
        return;
    }
    // Made first: decoding an image may raise an error, which then leaves the stage as it was.
    GR_Texture_EnsureGPU(texture, true,
                         static_cast<int>(RenderStateManager::GetSamplerState(stage, SS_MIPENABLE)), nullptr,
                         0, 0);
    if (!GR_BoundTextures[stage]) D3DStateCache_MarkDirty(kStateSampler0 << stage);
    gpu::ShaderResourceView* view = texture->d3d ? texture->d3d->srv : nullptr;
    GR_BoundTextures[stage] = view ? texture : nullptr;
    Bind(stage, view ? view : FallbackView());
}

void GR_UnbindAllTextures() {
    for (int stage = 0; stage < 8; ++stage) GR_BindTextureStage(stage, nullptr, true);
}

uint64_t GR_TextureBindCount() {
    return g_BindCount;
}
