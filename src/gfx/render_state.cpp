#include "gfx/render_state.h"
#include "gfx/texture_stages.h"

#include <cstring>

#include "base/console.h"
#include "gfx/state_cache.h"
#include "gfx/texture.h"
#include "gfx/vertex_builder.h"
#include "io/buffer.h"

namespace {

constexpr int kRenderStates = RenderStateManager::kRenderStates;
constexpr int kSamplerStates = RenderStateManager::kSamplerStates;
constexpr int kStages = RenderStateManager::kStages;
constexpr int kSamplerBits = RenderStateManager::kSamplerBits;
constexpr int kStackEntries = RenderStateManager::kStackEntries;

constexpr uint32_t FloatBits(float f) {
    return __builtin_bit_cast(uint32_t, f);
}

// One row per state: its gpu_get_state / gpu_set_state key (null: none), its value at Init and
// whether it holds float bits. Render states 0, 36 and 37 are not reset by Init (their applied
// values stay); the unused numbers keep the defaults the device-state cache was made with.
struct StateRow {
    const char* key;
    uint32_t initial;
    bool isFloat;
};
// clang-format off
constexpr StateRow kRenderRows[kRenderStates] = {
    {nullptr, 0, false},                          //  0 not used
    {"ztestenable", 0, false},                    //  1
    {nullptr, 3, false},                          //  2 fill mode: 1 and 2 wireframe, 3 solid
    {nullptr, 2, false},                          //  3 not used
    {"zwriteenable", 1, false},                   //  4
    {"alphatestenable", 0, false},                //  5
    {"srcblend", BLEND_SRCALPHA, false},          //  6
    {"destblend", BLEND_INVSRCALPHA, false},      //  7
    {"cullmode", 0, false},                       //  8
    {"zfunc", 4, false},                          //  9 less or equal
    {"alphatestref", 0, false},                   // 10
    {"alphatestfunc", 5, false},                  // 11 greater
    {"blendenable", 1, false},                    // 12
    {"fogenable", 0, false},                      // 13
    {nullptr, 0, false},                          // 14 not used
    {"fogcolor", 0, false},                       // 15
    {nullptr, 1, false},                          // 16 not used
    {"fogstart", FloatBits(0.0f), true},          // 17
    {"fogend", FloatBits(1.0f), true},            // 18
    {nullptr, 0, false},                          // 19 not used
    {nullptr, 0, false},                          // 20 not used
    {nullptr, 0, false},                          // 21 lighting (draw_set_lighting)
    {nullptr, 0, false},                          // 22 not used
    {nullptr, 3, false},                          // 23 not used
    {"colorwriteenable", 15, false},              // 24
    {"stencilenable", 0, false},                  // 25
    {"stencilfail", 1, false},                    // 26 keep
    {"stencilzfail", 1, false},                   // 27
    {"stencilpass", 1, false},                    // 28
    {"stencilfunc", 8, false},                    // 29 always
    {"stencilref", 0, false},                     // 30
    {"stencilreadmask", 0xFFFFFFFF, false},       // 31
    {"stencilwritemask", 0xFFFFFFFF, false},      // 32
    {"sepalphaenable", 0, false},                 // 33
    {"srcblendalpha", BLEND_SRCALPHA, false},     // 34
    {"destblendalpha", BLEND_INVSRCALPHA, false}, // 35
    {nullptr, 0, false},                          // 36 colour blend equation (kept by Init)
    {nullptr, 0, false},                          // 37 alpha blend equation (kept by Init)
};
constexpr StateRow kSamplerRows[kSamplerStates] = {
    {"magfilter", 1, false},                      // 0 then set from the interpolation setting
    {"minfilter", 1, false},                      // 1
    {"addressu", 1, false},                       // 2
    {"addressv", 1, false},                       // 3
    {"mipfilter", 1, false},                      // 4
    {"mipmip", FloatBits(0.0f), true},            // 5 (this spelling is the key both ways)
    {"maxmip", FloatBits(16.0f), true},           // 6
    {"mipbias", FloatBits(0.0f), true},           // 7
    {"maxaniso", 16, false},                      // 8
    {"mipenable", 2, false},                      // 9
};
// clang-format on
static_assert(RS_BLENDOPALPHA == kRenderStates - 1 && SS_MIPENABLE == kSamplerStates - 1);

struct GpuStateEntry {
    uint32_t render[kRenderStates];
    uint32_t sampler[kSamplerBits];
    GRTexture* textures[kStages];
};

struct State {
    uint64_t renderDirty = 0;
    uint64_t samplerDirty[2] = {0, 0}; // bit stage * 10 + n
    uint32_t appliedRender[kRenderStates] = {};
    uint32_t appliedSampler[kSamplerBits] = {};
    GRTexture* stageTextures[kStages] = {};
    uint32_t render[kRenderStates] = {};
    uint32_t sampler[kSamplerBits] = {};
    GpuStateEntry stack[kStackEntries] = {};
    int32_t depth = 0;
};
State g_State;

const RenderStateSink kStateCacheSink = {&D3DStateCache_SetRenderState, &D3DStateCache_SetSamplerState};
const RenderStateSink* g_Sink = &kStateCacheSink;

// Records `value` as the current value of a state and keeps its dirty bit equal to whether it
// differs from the applied value.
inline bool Store(uint32_t& current, uint32_t applied, uint32_t value, uint64_t& word, uint64_t bit) {
    if (current == value) return false;
    if (value == applied) {
        word &= ~bit;
    } else {
        word |= bit;
    }
    current = value;
    return true;
}

void SetSamplerBit(int bit, uint32_t value) {
    Store(g_State.sampler[bit], g_State.appliedSampler[bit], value, g_State.samplerDirty[bit >> 6],
          uint64_t{1} << (bit & 63));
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
        g_State.render[n] = kept ? g_State.appliedRender[n] : kRenderRows[n].initial;
    }
    for (int bit = 0; bit < kSamplerBits; ++bit)
        g_State.sampler[bit] = kSamplerRows[bit % kSamplerStates].initial;
    memset(g_State.stageTextures, 0, sizeof g_State.stageTextures);
    g_State.renderDirty = (uint64_t{1} << kRenderStates) - 1;
    g_State.samplerDirty[0] = ~uint64_t{0};
    g_State.samplerDirty[1] = (uint64_t{1} << (kSamplerBits - 64)) - 1;
    UpdateAnyDirty();
}

void RenderStateManager::Reset() {
    for (int n = 0; n < kRenderStates; ++n) {
        g_Sink->renderState(n, g_State.render[n]);
        g_State.appliedRender[n] = g_State.render[n];
    }
    for (int bit = 0; bit < kSamplerBits; ++bit) {
        g_Sink->samplerState(bit / kSamplerStates, bit % kSamplerStates, g_State.sampler[bit]);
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
        g_Sink->renderState(n, g_State.render[n]);
        g_State.appliedRender[n] = g_State.render[n];
    }
    g_State.renderDirty = 0;
    for (int word = 0; word < 2; ++word) {
        for (uint64_t mask = g_State.samplerDirty[word]; mask; mask &= mask - 1) {
            const int bit = word * 64 + __builtin_ctzll(mask);
            g_Sink->samplerState(bit / kSamplerStates, bit % kSamplerStates, g_State.sampler[bit]);
            g_State.appliedSampler[bit] = g_State.sampler[bit];
        }
        g_State.samplerDirty[word] = 0;
    }
    anyDirty_ = 0;
}

void RenderStateManager::SetRenderState(int n, uint32_t value) {
    if (n < 0 || n >= kRenderStates) return;
    if (Store(g_State.render[n], g_State.appliedRender[n], value, g_State.renderDirty, uint64_t{1} << n)) {
        UpdateAnyDirty();
    }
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
    SetSamplerBit(stage * kSamplerStates + n, value);
    UpdateAnyDirty();
}

uint32_t RenderStateManager::GetSamplerState(int stage, int n) {
    if (stage < 0 || stage >= kStages || n < 0 || n >= kSamplerStates) return 0;
    return g_State.sampler[stage * kSamplerStates + n];
}

uint32_t RenderStateManager::GetAppliedSamplerState(int stage, int n) {
    if (stage < 0 || stage >= kStages || n < 0 || n >= kSamplerStates) return 0;
    return g_State.appliedSampler[stage * kSamplerStates + n];
}

void RenderStateManager::ResetSamplerStates(bool interpolate) {
    const uint32_t filter = interpolate ? 1 : 0;
    for (int stage = 0; stage < kStages; ++stage) {
        SetSamplerBit(stage * kSamplerStates + SS_MAGFILTER, filter);
        SetSamplerBit(stage * kSamplerStates + SS_MINFILTER, filter);
    }
    UpdateAnyDirty();
}

void RenderStateManager::SetBlendMode(int mode) {
    uint32_t source = BLEND_SRCALPHA, destination = BLEND_INVSRCALPHA;
    switch (mode) {
    case 1:
        destination = BLEND_ONE;
        break;
    case 2:
        destination = BLEND_INVSRCCOLOR;
        break;
    case 3:
        source = BLEND_ZERO;
        destination = BLEND_INVSRCCOLOR;
        break;
    default:
        break;
    }
    SetRenderState(RS_SRCBLEND, source);
    SetRenderState(RS_SRCBLENDALPHA, source);
    SetRenderState(RS_DESTBLEND, destination);
    SetRenderState(RS_DESTBLENDALPHA, destination);
}

void RenderStateManager::SetTexture(int stage, GRTexture* texture) {
    if (stage >= 0 && stage < kStages) g_State.stageTextures[stage] = texture;
}

GRTexture* RenderStateManager::GetTexture(int stage) {
    return stage >= 0 && stage < kStages ? g_State.stageTextures[stage] : nullptr;
}

void RenderStateManager::ForgetTexture(const GRTexture* texture) {
    if (!texture) return;
    for (GRTexture*& t : g_State.stageTextures) {
        if (t == texture) t = nullptr;
    }
    // Every entry, not only those below the depth: a pop on an empty stack restores entry 0, and
    // the entries above the depth are overwritten before a pop can reach them.
    for (GpuStateEntry& entry : g_State.stack) {
        for (GRTexture*& t : entry.textures) {
            if (t == texture) t = nullptr;
        }
    }
}

void RenderStateManager::PushStates() {
    GpuStateEntry& entry = g_State.stack[g_State.depth];
    memcpy(entry.render, g_State.render, sizeof entry.render);
    memcpy(entry.sampler, g_State.sampler, sizeof entry.sampler);
    memcpy(entry.textures, g_State.stageTextures, sizeof entry.textures);
    if (g_State.depth < kStackEntries - 1) {
        ++g_State.depth;
    } else {
        g_pDebugConsole->Output("GPU state stack has run out of space\n");
    }
}

void RenderStateManager::PopStates(bool restoreTextures) {
    if (g_State.depth > 0) {
        --g_State.depth;
    } else {
        g_pDebugConsole->Output("Attempting to drop below bottom of GPU state stack\n");
    }
    const GpuStateEntry& entry = g_State.stack[g_State.depth];
    for (int n = 0; n < kRenderStates; ++n) {
        Store(g_State.render[n], g_State.appliedRender[n], entry.render[n], g_State.renderDirty,
              uint64_t{1} << n);
    }
    for (int bit = 0; bit < kSamplerBits; ++bit) SetSamplerBit(bit, entry.sampler[bit]);
    UpdateAnyDirty();
    if (!restoreTextures) return;
    VertexBuilder_Flush();
    for (int stage = 0; stage < kStages; ++stage) GR_SetTexture(stage, entry.textures[stage]);
}

uint32_t RenderStateManager::PeekPrevState(int n) {
    if (g_State.depth == 0) {
        g_pDebugConsole->Output(
            "RenderStateManager::PeekPrevState() - state stack is empty so nothing to read\n");
        return 0;
    }
    if (n < 0 || n >= kRenderStates) return 0;
    return g_State.stack[g_State.depth - 1].render[n];
}

int RenderStateManager::StackDepth() {
    return g_State.depth;
}

int RenderStateManager::WriteRenderStates(IBuffer* buffer) {
    if (buffer) buffer->WriteBytes(&g_State.render[1], 4, kRenderStates - 1);
    return kRenderStates - 1;
}

void RenderStateManager::Shutdown() {
    memset(g_State.stack, 0, sizeof g_State.stack);
    memset(g_State.stageTextures, 0, sizeof g_State.stageTextures);
    g_State.depth = 0;
}

void RenderStateManager::SetSink(const RenderStateSink* sink) {
    g_Sink = sink ? sink : &kStateCacheSink;
}

void RenderStateManager::ResetForTest() {
    g_State = State{};
    Init();
}

bool GR_GetTextureInterpolation() {
    return RenderStateManager::GetSamplerState(0, SS_MAGFILTER) == 1;
}

// ---- Keys ----

const char* RenderState_Key(int n) {
    return n >= 0 && n < kRenderStates ? kRenderRows[n].key : nullptr;
}

bool RenderState_IsFloat(int n) {
    return n >= 0 && n < kRenderStates && kRenderRows[n].isFloat;
}

const char* SamplerState_Key(int n) {
    return n >= 0 && n < kSamplerStates ? kSamplerRows[n].key : nullptr;
}

bool SamplerState_IsFloat(int n) {
    return n >= 0 && n < kSamplerStates && kSamplerRows[n].isFloat;
}

bool RenderState_FindKey(const char* key, int* stage, int* n) {
    if (!key) return false;
    for (int i = 0; i < kRenderStates; ++i) {
        if (kRenderRows[i].key && strcmp(kRenderRows[i].key, key) == 0) {
            *stage = -1;
            *n = i;
            return true;
        }
    }
    const size_t length = strlen(key);
    if (length < 2 || key[length - 1] < '0' || key[length - 1] > '7') return false;
    for (int i = 0; i < kSamplerStates; ++i) {
        const char* name = kSamplerRows[i].key;
        if (strlen(name) == length - 1 && strncmp(name, key, length - 1) == 0) {
            *stage = key[length - 1] - '0';
            *n = i;
            return true;
        }
    }
    return false;
}
