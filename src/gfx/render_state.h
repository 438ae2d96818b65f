// The render-state manager: every GPU state the drawing code asks for, as numbered values.
//
// 38 render states and, for each of 8 texture stages, 10 sampler states (the numbers and their
// gpu_get_state / gpu_set_state keys are one table, render_state.cpp). Setting a state only records
// it; a dirty bit marks a state whose current value differs from the value last written to the
// device-state cache (state_cache.h), so setting a state and setting it back leaves nothing to
// apply. The vertex batch tests one word (AnyDirty) before every reservation and applies the dirty
// states (ApplyDirty) on every flush, so a change takes effect at the next draw.
//
// The GPU state stack behind gpu_push_state and gpu_pop_state holds 32 whole copies (render states,
// sampler states, stage textures); at most 31 pushes are outstanding, and a push beyond them
// overwrites the last entry, which no pop reaches. A freed texture leaves the stages and every
// entry of the stack, so no pop can bind it again.
//
// It lives with the renderer because the batch reads it on every reservation. Main thread only.
#pragma once

#include <cstdint>

struct GRTexture;
class IBuffer;

// Render state numbers (the gpu_get_state and gpu_set_state keys in comments).
enum RenderStateId : int {
    RS_ZTESTENABLE = 1,       // "ztestenable"
    RS_FILLMODE = 2,          // 1 and 2 wireframe, 3 solid
    RS_ZWRITEENABLE = 4,      // "zwriteenable"
    RS_ALPHATESTENABLE = 5,   // "alphatestenable"
    RS_SRCBLEND = 6,          // "srcblend"
    RS_DESTBLEND = 7,         // "destblend"
    RS_CULLMODE = 8,          // "cullmode": 0 none, 1 clockwise, 2 counter-clockwise
    RS_ZFUNC = 9,             // "zfunc"
    RS_ALPHAREF = 10,         // "alphatestref": 0..255
    RS_ALPHAFUNC = 11,        // "alphatestfunc" (kept, not applied)
    RS_BLENDENABLE = 12,      // "blendenable"
    RS_FOGENABLE = 13,        // "fogenable"
    RS_FOGCOLOR = 15,         // "fogcolor": 0xBBGGRR
    RS_FOGSTART = 17,         // "fogstart" (float bits)
    RS_FOGEND = 18,           // "fogend" (float bits)
    RS_LIGHTING = 21,         // draw_set_lighting
    RS_COLORWRITEENABLE = 24, // "colorwriteenable"
    RS_STENCILENABLE = 25,    // "stencilenable"
    RS_STENCILFAIL = 26,      // "stencilfail"
    RS_STENCILZFAIL = 27,     // "stencilzfail"
    RS_STENCILPASS = 28,      // "stencilpass"
    RS_STENCILFUNC = 29,      // "stencilfunc"
    RS_STENCILREF = 30,       // "stencilref"
    RS_STENCILREADMASK = 31,  // "stencilreadmask"
    RS_STENCILWRITEMASK = 32, // "stencilwritemask"
    RS_SEPALPHAENABLE = 33,   // "sepalphaenable" (kept, not applied)
    RS_SRCBLENDALPHA = 34,    // "srcblendalpha"
    RS_DESTBLENDALPHA = 35,   // "destblendalpha"
    RS_BLENDOP = 36,          // colour blend equation: 0 add, 1 dest - src, 2 src - dest, 3 min, 4 max
    RS_BLENDOPALPHA = 37,     // alpha blend equation
};

// Sampler state numbers of a stage (keys: the name followed by the stage, "magfilter0").
enum SamplerStateId : int {
    SS_MAGFILTER = 0, // "magfilter": 0 point, 1 linear
    SS_MINFILTER = 1, // "minfilter"
    SS_ADDRESSU = 2,  // "addressu": 0 wrap, other clamp
    SS_ADDRESSV = 3,  // "addressv"
    SS_MIPFILTER = 4, // "mipfilter": 0 point, 1 linear, 2 anisotropic
    SS_MIPMIP = 5,    // "mipmip": lowest mip level (float bits)
    SS_MAXMIP = 6,    // "maxmip": highest mip level (float bits)
    SS_MIPBIAS = 7,   // "mipbias" (float bits)
    SS_MAXANISO = 8,  // "maxaniso"
    SS_MIPENABLE = 9, // "mipenable": 0 off, 1 on, 2 marked textures only (read by the texture code)
};

// Blend factors (states 6, 7, 34, 35).
enum BlendFactor : uint32_t {
    BLEND_ZERO = 1,
    BLEND_ONE = 2,
    BLEND_SRCCOLOR = 3,
    BLEND_INVSRCCOLOR = 4,
    BLEND_SRCALPHA = 5,
    BLEND_INVSRCALPHA = 6,
    BLEND_DESTALPHA = 7,
    BLEND_INVDESTALPHA = 8,
    BLEND_DESTCOLOR = 9,
    BLEND_INVDESTCOLOR = 10,
    BLEND_SRCALPHASAT = 11,
    BLEND_BLENDFACTOR = 14,
    BLEND_INVBLENDFACTOR = 15,
};

// Where applied states go: the device-state cache, or a test's recorder.
struct RenderStateSink {
    void (*renderState)(int n, uint32_t value);
    void (*samplerState)(int stage, int n, uint32_t value);
};

class RenderStateManager {
public:
    static constexpr int kRenderStates = 38;
    static constexpr int kSamplerStates = 10;
    static constexpr int kStages = 8;
    static constexpr int kSamplerBits = kStages * kSamplerStates; // bit stage * 10 + n
    static constexpr int kStackEntries = 32;

    // Every state to its default (states 0, 36 and 37 take their applied values), no stage
    // textures, everything dirty. The stack depth is kept. Runs at static initialisation and again
    // at device start-up.
    static void Init();
    // Writes every state into the sink; then every current value is applied and nothing is dirty.
    static void Reset();
    // Writes the dirty states into the sink in increasing number, render states before sampler
    // states; nothing when nothing is dirty.
    static void ApplyDirty();

    static void SetRenderState(int n, uint32_t value); // nothing outside 0..37
    static uint32_t GetRenderState(int n);             // 0 outside 0..37
    static void SetRenderStateFloat(int n, float value);
    static float GetRenderStateFloat(int n);
    // Nothing for a stage outside 0..7 or a state outside 0..9.
    static void SetSamplerState(int stage, int n, uint32_t value);
    static uint32_t GetSamplerState(int stage, int n);        // 0 outside the ranges
    static uint32_t GetAppliedSamplerState(int stage, int n); // 0 outside the ranges
    // Sampler states 0 and 1 of every stage to 1 (interpolate) or 0.
    static void ResetSamplerStates(bool interpolate);
    // Blend factors of a mode into states 6, 34 (source) and 7, 35 (destination): 1 source alpha
    // and one (additive), 2 source alpha and inverse source colour, 3 zero and inverse source
    // colour (subtractive); anything else source alpha and inverse source alpha (normal).
    static void SetBlendMode(int mode);
    static void SetLighting(bool on) { SetRenderState(RS_LIGHTING, on ? 1 : 0); }

    // The texture each stage holds (the binding itself is GR_SetTexture's; no dirty bit).
    static void SetTexture(int stage, GRTexture* texture);
    static GRTexture* GetTexture(int stage);
    // A freed texture leaves every stage and every stack entry that holds it.
    static void ForgetTexture(const GRTexture* texture);

    // Saves the current states and stage textures in the entry at the depth; the depth grows up to
    // 31 ("GPU state stack has run out of space\n" at 31, where it stays).
    static void PushStates();
    // Restores the entry below the depth ("Attempting to drop below bottom of GPU state stack\n"
    // and entry 0 when the stack is empty), setting only the states that differ. With textures the
    // batch is flushed and each stage binds its saved texture.
    static void PopStates(bool restoreTextures);
    // Render state n saved in the top entry; 0 with "RenderStateManager::PeekPrevState() - state
    // stack is empty so nothing to read\n" on an empty stack, 0 outside 0..37.
    static uint32_t PeekPrevState(int n);
    static int StackDepth();
    // The current render states 1..37 as 37 unsigned 32-bit words at the buffer's position -> 37.
    static int WriteRenderStates(IBuffer* buffer);

    // Non-zero while any state waits to be applied.
    static bool AnyDirty() { return anyDirty_ != 0; }
    static uint64_t AnyDirtyWord() { return anyDirty_; }

    // Empties the stack and forgets the stage textures (runner shut-down: the next game prepares
    // its own entry).
    static void Shutdown();

    // Sends applied states to `sink` instead of the device-state cache (tests); null restores it.
    static void SetSink(const RenderStateSink* sink);
    // Init, an empty stack and every applied value 0, as at program start (tests).
    static void ResetForTest();

private:
    static void UpdateAnyDirty();
    static uint64_t anyDirty_; // the render mask, with bit 0 also set while a sampler state is dirty
};

// Whether sampler state 0 of stage 0 is 1 (linear).
bool GR_GetTextureInterpolation();

// The state keys of gpu_get_state and gpu_set_state, from the one table of the states.
// The key of render state n (null for the states without one) and of sampler state n without its
// stage digit; whether the value holds float bits (render 17, 18; sampler 5, 6, 7).
const char* RenderState_Key(int n);
bool RenderState_IsFloat(int n);
const char* SamplerState_Key(int n);
bool SamplerState_IsFloat(int n);
// A key -> true with the render state number (stage -1), or a sampler key with its stage digit 0..7
// ("minfilter3") -> true with the stage and the state number; false for any other text.
bool RenderState_FindKey(const char* key, int* stage, int* n);
