// A shader asset as the renderer sees it: the data file's two shader records, what linking them
// made, and the handles of the uniforms the runner feeds itself. The shader table (the SHDR
// loader and the shader built-ins) owns the records and adds what only it reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The built-in uniforms, in the order their handles are kept.
enum ShaderBuiltinUniform : int {
    SHADER_U_MATRICES,           // "tx_Matrices": view, projection, world, world-view, world-view-projection
    SHADER_U_LIGHTS_DIRECTION,   // "tx_Lights_Direction"
    SHADER_U_LIGHTS_POSRANGE,    // "tx_Lights_PosRange"
    SHADER_U_LIGHTS_COLOUR,      // "tx_Lights_Colour"
    SHADER_U_AMBIENT_COLOUR,     // "tx_AmbientColour"
    SHADER_U_LIGHTING_ENABLED,   // "tx_LightingEnabled"
    SHADER_U_VS_FOG_ENABLED,     // "tx_VS_FogEnabled"
    SHADER_U_PS_FOG_ENABLED,     // "tx_PS_FogEnabled"
    SHADER_U_FOG_START,          // "tx_FogStart"
    SHADER_U_RCP_FOG_RANGE,      // "tx_RcpFogRange"
    SHADER_U_FOG_COLOUR,         // "tx_FogColour"
    SHADER_U_ALPHA_TEST_ENABLED, // "tx_AlphaTestEnabled"
    SHADER_U_ALPHA_REF_VALUE,    // "tx_AlphaRefValue"
    SHADER_U_COUNT,
};
// The name a built-in uniform is declared with.
const char* ShaderBuiltinUniform_Name(int which);

struct CShader {
    int32_t index = -1;
    const char* name = ""; // text in the loaded data file
    int32_t kind = 0;      // bits 0-30 of the entry's kind; kind 1 gets matrix uniforms transposed
    // The two shader records in the loaded data file, each with the bytes that may be read from
    // it (to the end of its chunk); null when the entry has none. With only one of the two, that
    // one is the text of its stage's build error.
    const uint8_t* vertexRecord = nullptr;
    size_t vertexRecordSize = 0;
    const uint8_t* pixelRecord = nullptr;
    size_t pixelRecordSize = 0;
    std::optional<std::string> errorText; // set when linking failed
    uint8_t errorStage = 0;               // 0 vertex, 1 pixel
    int32_t program = -1;                 // shader_program.h's table; -1: none
    int32_t baseTextureSampler = -1;      // sampler slot of "tx_BaseTexture"
    int32_t builtinUniforms[SHADER_U_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};
