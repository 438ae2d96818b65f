// The vertex batch's device objects: the four built-in shader pairs that stand in for the fixed
// pipeline when no user shader is set, the input layouts of the three built-in vertex formats, the
// per-pair caches of input layouts for user formats, and the input elements of user formats.
//
// The shaders are GLSL 330 written to the fixed behaviour: transform by the row-vector matrices,
// the fog factor from view depth, the lit sum of 8 directional and 8 point lights, the alpha test
// (a pixel whose alpha is not above the reference is discarded) and the fog blend. Their uniform
// blocks keep the constant buffers' byte layout:
//  vertex slot 0 ModelViewProjectionConstantBuffer (192): worldmat 0, worldviewmat 64,
//    worldviewprojmat 128;
//  vertex slot 1 MaterialConstantBuffer (16): lightingenable 0, fogenable 4, fogstart 8,
//    rcpfogrange 12;
//  vertex slot 2 LightingConstantBuffer (528): ambientcol 0, m_dirlights 16, m_pointlights 272,
//    8 records each of {posdir xyz, range, diffusecol};
//  pixel slot 0 MaterialConstantBuffer (32): fogenable 0, fogcol 4 (three floats), alphatestenable
//    16, alpharef 20, pad 24.
// The textured pixel shader samples simpleTexture with simpleSampler (slot 0).
#pragma once

#include <cstddef>
#include <cstdint>

namespace gpu {
class VertexShader;
class PixelShader;
class InputLayout;
} // namespace gpu
struct VertexFormat;

enum BuiltinShaderPair : int {
    SHADER_PAIR_COLOUR = 0,   // formats 16 and user mask 6
    SHADER_PAIR_TEXTURED = 1, // format 24 and user mask 22
    SHADER_PAIR_NORMAL = 2,   // format 36 and user mask 30, lighting off
    SHADER_PAIR_LIT = 3,      // format 36 and user mask 30, lighting on
};

struct BuiltinShaders {
    gpu::VertexShader* vertex[4];
    gpu::PixelShader* pixel[4];
    // The same pixels without the fog blend and the alpha test, for draws with both off: the
    // default state of 2D drawing, where a rasteriser then runs the plain texture-times-colour form.
    gpu::PixelShader* plainPixel[4];
    const char* vertexBytecode[4]; // kept for building input layouts
    size_t vertexBytecodeSize[4];
    gpu::InputLayout* layout16;
    gpu::InputLayout* layout24;
    gpu::InputLayout* layout36;
};
extern BuiltinShaders g_BuiltinShaders;

// The GLSL source of a pair's shaders (plain: the pixel shader without fog and alpha test).
const char* BuiltinShader_VertexSource(int pair);
const char* BuiltinShader_PixelSource(int pair, bool plain = false);

// Releases the batch's device objects, then makes the shaders and the fixed input layouts
// (device creation and reset).
void VertexBuilder_CreateDeviceObjects();
// Releases the shaders, the fixed layouts and every cached layout, and forgets the bytecode.
void BuiltinShaders_Release();
// The input layout of a user format for a pair, made on first use and cached -> null when it
// cannot be made.
gpu::InputLayout* BuiltinShaders_LayoutFor(int pair, VertexFormat* format);

// Builds a finished user format's input elements: semantic by usage, semantic index = the number
// of earlier elements of the same usage, format by type, slot 0, the element's offset.
void VertexFormat_BuildInputElements(VertexFormat* format);
// The semantic name of a usage ("POSITION", "COLOR", "NORMAL", "TEXCOORD", ...).
const char* VertexUsage_SemanticName(int32_t usage);
