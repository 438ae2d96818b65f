// SDF drawing set-up: the three SDF shaders, the uniforms of a pass and the sampler filters around
// it. Shader assets live above the renderer: their subsystem fills g_FontShaderHooks at start-up.
// Until it does, no SDF shader is found and SDF text draws with whatever shader is current.
//
// Main thread only.
#pragma once

#include <cstdint>

class CFontTX;
struct FontEffectParams;

struct FontShaderHooks {
    // The shader asset of that name, or null.
    void* (*findShader)(const char* name) = nullptr;
    // The handle of a uniform of the shader, -1 when it has none.
    int32_t (*uniformIndex)(void* shader, const char* name) = nullptr;
    // Writes count (1, 2 or 4) floats to the uniform of the pending shader.
    void (*setUniformF)(int32_t handle, int32_t count, const float* values) = nullptr;
    // A user shader is set (shader_set).
    bool (*userShaderCurrent)() = nullptr;
    // Makes the shader (null: none) the pending one and commits it.
    void (*setPendingShader)(void* shader) = nullptr;
    // The sampler stage of the shader's base texture.
    int32_t (*baseTextureStage)(void* shader) = nullptr;
};
extern FontShaderHooks g_FontShaderHooks;

// After every chunk has loaded: the shaders "__br_sdf_shader", "__br_sdf_effect_shader" and
// "__br_sdf_blur_shader" and their uniforms, by name.
void Font_InitSDFShaders();
// A drop-shadow pass is needed: the font exists, no user shader is current, it is SDF and the
// parameters (the given ones, else the font's) are enabled with the drop shadow on.
bool Font_NeedsShadowPass(const CFontTX* font, const FontEffectParams* params);
// Sets up one SDF pass (shader, uniforms, linear filters) when one applies.
void Font_BeginSDFDraw(CFontTX* font, bool shadowPass, const FontEffectParams* params);
void Font_EndSDFDraw();
// The SDF shader kind of the pass set up (0, 1, 2), -1 when none.
int32_t Font_ActiveSDFShader();
