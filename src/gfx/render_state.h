// The render-state manager: every GPU state the drawing code asks for, as numbered values.
//
// 38 render states and, for each of 8 texture stages, 10 sampler states. Setting a state only
// records it; a dirty bit marks a state whose current value differs from the value last written to
// the device-state cache (state_cache.h), so setting a state and setting it back leaves nothing to
// apply. The vertex batch tests one word (AnyDirty) before every reservation and applies the dirty
// states (ApplyDirty) on every flush, so a change takes effect at the next draw.
//
// It lives with the renderer because the batch reads it on every reservation.
// LEAST(gfx): the GPU state stack (push, pop, peek), the state maps of the gpu_* built-ins, the
// blend-mode helper and the remote debugger's state dump come with the drawing built-ins.
#pragma once

#include <cstdint>

struct GRTexture;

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
    RS_BLENDOP = 36,          // colour blend equation
    RS_BLENDOPALPHA = 37,     // alpha blend equation
};

// Sampler state numbers of a stage.
enum SamplerStateId : int {
    SS_MAGFILTER = 0, // 0 point, 1 linear
    SS_MINFILTER = 1,
    SS_ADDRESSU = 2, // 0 wrap, other clamp
    SS_ADDRESSV = 3,
    SS_MIPFILTER = 4, // 0 point, 1 linear, 2 anisotropic
    SS_MIPMIP = 5,    // lowest mip level (float bits)
    SS_MAXMIP = 6,    // highest mip level (float bits)
    SS_MIPBIAS = 7,   // float bits
    SS_MAXANISO = 8,
    SS_MIPENABLE = 9, // 0 off, 1 on, 2 marked textures only (read by the texture code)
};

class RenderStateManager {
public:
    static constexpr int kRenderStates = 38;
    static constexpr int kSamplerStates = 10;
    static constexpr int kStages = 8;

    // Every state to its default (states 0, 36 and 37 keep their applied values), no stage
    // textures, everything dirty. Runs at static initialisation and again at device start-up.
    static void Init();
    // Writes every state into the device-state cache; then nothing is dirty.
    static void Reset();
    // Writes the dirty states into the device-state cache in increasing number.
    static void ApplyDirty();

    static void SetRenderState(int n, uint32_t value);
    static uint32_t GetRenderState(int n); // 0 outside 0..37
    static void SetRenderStateFloat(int n, float value);
    static float GetRenderStateFloat(int n);
    // Nothing for a stage above 7 or a state above 9.
    static void SetSamplerState(int stage, int n, uint32_t value);
    static uint32_t GetSamplerState(int stage, int n);
    // Sampler states 0 and 1 of every stage to 1 (interpolate) or 0.
    static void ResetSamplerStates(bool interpolate);
    static void SetLighting(bool on) { SetRenderState(RS_LIGHTING, on ? 1 : 0); }

    // The texture each stage holds (the binding itself is GR_SetTexture's).
    static void SetTexture(int stage, GRTexture* texture);
    static GRTexture* GetTexture(int stage);
    // A freed texture leaves every stage that holds it.
    static void ForgetTexture(const GRTexture* texture);

    // Non-zero while any state waits to be applied.
    static bool AnyDirty() { return anyDirty_ != 0; }

private:
    static void UpdateAnyDirty();
    static uint64_t anyDirty_; // the render mask, with bit 0 also set while a sampler state is dirty
};

// Whether sampler state 0 of stage 0 is 1 (linear).
bool GR_GetTextureInterpolation();
