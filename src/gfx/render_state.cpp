#include "gfx/render_state.h"

#include "gfx/state_cache.h"

#include <cstring>

namespace {

constexpr int kSamplerBits = RenderStateManager::kStages * RenderStateManager::kSamplerStates;

constexpr uint32_t FloatBits(float f) {
    return __builtin_bit_cast(uint32_t, f);
}

// Render states at Init (0, 36 and 37 are not reset).
constexpr uint32_t kRenderDefaults[RenderStateManager::kRenderStates] = {0,
                                                                         0,
                                                                         3,
                                                                         2,
                                                                         1,
                                                                         0,
                                                                         5,
                                                                         6,
                                                                         0,
                                                                         4,
                                                                         0,
                                                                         5,
                                                                         1,
                                                                         0,
                                                                         0,
                                                                         0,
                                                                         1,
                                                                         FloatBits(0.0f),
                                                                         FloatBits(1.0f),
                                                                         0,
                                                                         0,
                                                                         0,
                                                                         0,
                                                                         3,
                                                                         15,
                                                                         0,
                                                                         1,
                                                                         1,
                                                                         1,
                                                                         8,
                                                                         0,
                                                                         0xFFFFFFFF,
                                                                         0xFFFFFFFF,
                                                                         0,
                                                                         5,
                                                                         6,
                                                                         0,
                                                                         0};
constexpr uint32_t kSamplerDefaults[RenderStateManager::kSamplerStates] = {
    1, 1, 1, 1, 1, FloatBits(0.0f), FloatBits(16.0f), FloatBits(0.0f), 16, 2};

struct State {
    uint64_t renderDirty = 0;
    uint64_t samplerDirty[2] = {0, 0}; // bit stage * 10 + n
    uint32_t appliedRender[RenderStateManager::kRenderStates] = {};
    uint32_t appliedSampler[kSamplerBits] = {};
    GRTexture* stageTextures[RenderStateManager::kStages] = {};
    uint32_t render[RenderStateManager::kRenderStates] = {};
    uint32_t sampler[kSamplerBits] = {};
};
State g_State;

void SetSamplerDirty(int bit, bool dirty) {
    const uint64_t mask = uint64_t{1} << (bit & 63);
    if (dirty) {
        g_State.samplerDirty[bit >> 6] |= mask;
    } else {
        g_State.samplerDirty[bit >> 6] &= ~mask;
    }
}

// Runs Init during static initialisation, as the runner's start-up does.
struct StaticInit {
    StaticInit() { RenderStateManager::Init(); }
} g_StaticInit;

} // namespace

uint64_t RenderStateManager::anyDirty_ = 0;

void RenderStateManager::UpdateAnyDirty() {
    anyDirty_ = g_State.renderDirty | ((g_State.samplerDirty[0] | g_State.samplerDirty[1]) ? 1 : 0);
}

void RenderStateManager::Init() {
    for (int n = 0; n < kRenderStates; ++n) {
        const bool kept = n == 0 || n == RS_BLENDOP || n == RS_BLENDOPALPHA;
        g_State.render[n] = kept ? g_State.appliedRender[n] : kRenderDefaults[n];
    }
    for (int bit = 0; bit < kSamplerBits; ++bit)
        g_State.sampler[bit] = kSamplerDefaults[bit % kSamplerStates];
    memset(g_State.stageTextures, 0, sizeof g_State.stageTextures);
    g_State.renderDirty = (uint64_t{1} << kRenderStates) - 1;
    g_State.samplerDirty[0] = ~uint64_t{0};
    g_State.samplerDirty[1] = (uint64_t{1} << (kSamplerBits - 64)) - 1;
    UpdateAnyDirty();
}

void RenderStateManager::Reset() {
    for (int n = 0; n < kRenderStates; ++n) {
        D3DStateCache_SetRenderState(n, g_State.render[n]);
        g_State.appliedRender[n] = g_State.render[n];
    }
    for (int bit = 0; bit < kSamplerBits; ++bit) {
        D3DStateCache_SetSamplerState(bit / kSamplerStates, bit % kSamplerStates, g_State.sampler[bit]);
        g_State.appliedSampler[bit] = g_State.sampler[bit];
    }
    g_State.renderDirty = 0;
    g_State.samplerDirty[0] = g_State.samplerDirty[1] = 0;
    anyDirty_ = 0;
}

void RenderStateManager::ApplyDirty() {
    if (!anyDirty_) return;
    for (uint64_t mask = g_State.renderDirty; mask; mask &= mask - 1) {
        const int n = __builtin_ctzll(mask);
        D3DStateCache_SetRenderState(n, g_State.render[n]);
        g_State.appliedRender[n] = g_State.render[n];
    }
    g_State.renderDirty = 0;
    for (int word = 0; word < 2; ++word) {
        for (uint64_t mask = g_State.samplerDirty[word]; mask; mask &= mask - 1) {
            const int bit = word * 64 + __builtin_ctzll(mask);
            D3DStateCache_SetSamplerState(bit / kSamplerStates, bit % kSamplerStates, g_State.sampler[bit]);
            g_State.appliedSampler[bit] = g_State.sampler[bit];
        }
        g_State.samplerDirty[word] = 0;
    }
    anyDirty_ = 0;
}

void RenderStateManager::SetRenderState(int n, uint32_t value) {
    if (n < 0 || n >= kRenderStates || g_State.render[n] == value) return;
    const uint64_t bit = uint64_t{1} << n;
    if (value == g_State.appliedRender[n]) {
        g_State.renderDirty &= ~bit;
    } else {
        g_State.renderDirty |= bit;
    }
    g_State.render[n] = value;
    UpdateAnyDirty();
}

uint32_t RenderStateManager::GetRenderState(int n) {
    return n >= 0 && n < kRenderStates ? g_State.render[n] : 0;
}

void RenderStateManager::SetRenderStateFloat(int n, float value) {
    SetRenderState(n, FloatBits(value));
}

float RenderStateManager::GetRenderStateFloat(int n) {
    return __builtin_bit_cast(float, GetRenderState(n));
}

void RenderStateManager::SetSamplerState(int stage, int n, uint32_t value) {
    if (stage < 0 || stage >= kStages || n < 0 || n >= kSamplerStates) return;
    const int bit = stage * kSamplerStates + n;
    if (g_State.sampler[bit] == value) return;
    SetSamplerDirty(bit, value != g_State.appliedSampler[bit]);
    g_State.sampler[bit] = value;
    UpdateAnyDirty();
}

uint32_t RenderStateManager::GetSamplerState(int stage, int n) {
    if (stage < 0 || stage >= kStages || n < 0 || n >= kSamplerStates) return 0;
    return g_State.sampler[stage * kSamplerStates + n];
}

void RenderStateManager::ResetSamplerStates(bool interpolate) {
    for (int stage = 0; stage < kStages; ++stage) {
        SetSamplerState(stage, SS_MAGFILTER, interpolate ? 1 : 0);
        SetSamplerState(stage, SS_MINFILTER, interpolate ? 1 : 0);
    }
}

void RenderStateManager::SetTexture(int stage, GRTexture* texture) {
    if (stage >= 0 && stage < kStages) g_State.stageTextures[stage] = texture;
}

GRTexture* RenderStateManager::GetTexture(int stage) {
    return stage >= 0 && stage < kStages ? g_State.stageTextures[stage] : nullptr;
}

void RenderStateManager::ForgetTexture(const GRTexture* texture) {
    for (GRTexture*& t : g_State.stageTextures) {
        if (t == texture) t = nullptr;
    }
}

bool GR_GetTextureInterpolation() {
    return RenderStateManager::GetSamplerState(0, SS_MAGFILTER) == 1;
}
