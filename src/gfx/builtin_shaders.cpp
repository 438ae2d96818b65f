#include "gfx/builtin_shaders.h"

#include "base/console.h"
#include "base/memory_manager.h"
#include "gfx/check_hresult.h"
#include "gfx/display.h"
#include "gfx/vertex_builder.h"
#include "gfx/vertex_format.h"
#include "platform/gpu/gpu.h"

#include <cstring>
#include <string>
#include <vector>

BuiltinShaders g_BuiltinShaders = {};

namespace {

constexpr const char* kSource = "Files/Graphics_API/DirectX11/VertexBuilderM";

// ---- Shader sources ----

// The vertex stage's constant buffers and the fog factor, shared by the four vertex shaders.
constexpr char kVertexHeader[] = R"(#version 330 core
layout(std140) uniform ModelViewProjectionConstantBuffer_vs0 {
    mat4 worldmat;
    mat4 worldviewmat;
    mat4 worldviewprojmat;
} mvp;
layout(std140) uniform MaterialConstantBuffer_vs1 {
    int lightingenable;
    int fogenable;
    float fogstart;
    float rcpfogrange;
} material;
// Row-vector matrices uploaded as they are: matrix * vector applies them.
float Fog(vec4 p) {
    return material.fogenable != 0 ? ((mvp.worldviewmat * p).z - material.fogstart) * material.rcpfogrange : 0.0;
}
)";

constexpr char kColourVertex[] = R"(
in vec3 POSITION0;
in vec4 COLOR0;
out vec4 v_colour;
out float v_fog;
void main() {
    vec4 p = vec4(POSITION0, 1.0);
    gl_Position = mvp.worldviewprojmat * p;
    v_fog = Fog(p);
    v_colour = COLOR0;
}
)";

constexpr char kTexturedVertex[] = R"(
in vec3 POSITION0;
in vec4 COLOR0;
in vec2 TEXCOORD0;
out vec4 v_colour;
out vec2 v_uv;
out float v_fog;
void main() {
    vec4 p = vec4(POSITION0, 1.0);
    gl_Position = mvp.worldviewprojmat * p;
    v_fog = Fog(p);
    v_colour = COLOR0;
    v_uv = TEXCOORD0;
}
)";

// The normal is declared (the 36-byte layout feeds it) but not read.
constexpr char kNormalVertex[] = R"(
in vec3 POSITION0;
in vec3 NORMAL0;
in vec4 COLOR0;
in vec2 TEXCOORD0;
out vec4 v_colour;
out vec2 v_uv;
out float v_fog;
void main() {
    vec4 p = vec4(POSITION0, 1.0);
    gl_Position = mvp.worldviewprojmat * p;
    v_fog = Fog(p);
    v_colour = COLOR0;
    v_uv = TEXCOORD0;
}
)";

// Lambert terms of 8 directional and 8 point lights (full strength strictly inside the range, no
// falloff); the normal goes through the world matrix itself; the ambient colour is added.
constexpr char kLitVertex[] = R"(
struct Light {
    vec3 posdir;
    float range;
    vec4 diffusecol;
};
layout(std140) uniform LightingConstantBuffer_vs2 {
    vec4 ambientcol;
    Light m_dirlights[8];
    Light m_pointlights[8];
} lighting;
in vec3 POSITION0;
in vec3 NORMAL0;
in vec4 COLOR0;
in vec2 TEXCOORD0;
out vec4 v_colour;
out vec2 v_uv;
out float v_fog;
void main() {
    vec4 p = vec4(POSITION0, 1.0);
    gl_Position = mvp.worldviewprojmat * p;
    v_fog = Fog(p);
    v_uv = TEXCOORD0;
    v_colour = COLOR0;
    if (material.lightingenable != 0) {
        vec3 n = normalize(mat3(mvp.worldmat) * NORMAL0);
        vec3 world = (mvp.worldmat * p).xyz;
        vec3 sum = vec3(0.0);
        for (int i = 0; i < 8; ++i) {
            sum += max(dot(-n, lighting.m_dirlights[i].posdir), 0.0) * lighting.m_dirlights[i].diffusecol.rgb;
        }
        for (int i = 0; i < 8; ++i) {
            vec3 v = world - lighting.m_pointlights[i].posdir;
            float dist = length(v);
            // A light at the vertex itself has no direction: it adds nothing.
            float lambert = dist > 0.0 ? max(dot(-n, v / dist), 0.0) : 0.0;
            if (dist < lighting.m_pointlights[i].range) sum += lambert * lighting.m_pointlights[i].diffusecol.rgb;
        }
        v_colour = vec4(min(sum * COLOR0.rgb + lighting.ambientcol.rgb, vec3(1.0)), COLOR0.a);
    }
}
)";

// The alpha test and the fog blend, shared by the two pixel shaders.
constexpr char kPixelHeader[] = R"(#version 330 core
layout(std140) uniform MaterialConstantBuffer_ps0 {
    int fogenable;
    float fogcol_r;
    float fogcol_g;
    float fogcol_b;
    int alphatestenable;
    float alpharef;
    vec2 pad;
} material;
in vec4 v_colour;
in float v_fog;
out vec4 o_colour;
vec4 Finish(vec4 c) {
    if (material.alphatestenable != 0 && c.a <= material.alpharef) discard;
    float f = clamp(v_fog, 0.0, 1.0);
    vec3 fog = vec3(material.fogcol_r, material.fogcol_g, material.fogcol_b);
    return vec4(material.fogenable != 0 ? c.rgb + f * (fog - c.rgb) : c.rgb, c.a);
}
)";

// With fog and the alpha test off Finish changes nothing; the plain pixel shaders leave it out.
constexpr char kPlainPixelHeader[] = R"(#version 330 core
in vec4 v_colour;
out vec4 o_colour;
vec4 Finish(vec4 c) {
    return c;
}
)";

constexpr char kColourPixel[] = R"(
void main() {
    o_colour = Finish(v_colour);
}
)";

constexpr char kTexturedPixel[] = R"(
uniform sampler2D simpleTexture_t0;
in vec2 v_uv;
void main() {
    o_colour = Finish(texture(simpleTexture_t0, v_uv) * v_colour);
}
)";

const std::string& VertexSource(int pair) {
    static const std::string sources[4] = {
        std::string(kVertexHeader) + kColourVertex, std::string(kVertexHeader) + kTexturedVertex,
        std::string(kVertexHeader) + kNormalVertex, std::string(kVertexHeader) + kLitVertex};
    return sources[pair];
}

const std::string& PixelSource(int pair, bool plain) {
    static const std::string sources[2][2] = {
        {std::string(kPixelHeader) + kColourPixel, std::string(kPixelHeader) + kTexturedPixel},
        {std::string(kPlainPixelHeader) + kColourPixel, std::string(kPlainPixelHeader) + kTexturedPixel}};
    return sources[plain ? 1 : 0][pair == SHADER_PAIR_COLOUR ? 0 : 1];
}

// ---- Input-layout caches, one per pair ----

struct LayoutCacheEntry {
    int32_t formatId;
    gpu::InputLayout* layout;
};
struct LayoutCache {
    int lastHit = -1;
    std::vector<LayoutCacheEntry> entries;
};
LayoutCache g_LayoutCaches[4];

gpu::InputLayout* CreateLayout(const gpu::InputElementDesc* elements, uint32_t count, int pair, int line) {
    gpu::InputLayout* layout = nullptr;
    const gpu::HRESULT hr =
        GR_D3D_Device->CreateInputLayout(elements, count, g_BuiltinShaders.vertexBytecode[pair],
                                         g_BuiltinShaders.vertexBytecodeSize[pair], &layout);
    if (line) CheckHResult(hr, "GR_D3D_Device->CreateInputLayout", kSource, line);
    return layout;
}

} // namespace

const char* BuiltinShader_VertexSource(int pair) {
    return VertexSource(pair).c_str();
}

const char* BuiltinShader_PixelSource(int pair, bool plain) {
    return PixelSource(pair, plain).c_str();
}

void VertexBuilder_CreateDeviceObjects() {
    VertexBuilder_ReleaseDeviceObjects();
    if (!GR_D3D_Device) return;
    BuiltinShaders& s = g_BuiltinShaders;
    for (int pair = 0; pair < 4; ++pair) {
        const std::string& source = VertexSource(pair);
        CheckHResult(GR_D3D_Device->CreateVertexShader(source.data(), source.size(), &s.vertex[pair]), "",
                     kSource, 396);
        s.vertexBytecode[pair] = source.data();
        s.vertexBytecodeSize[pair] = source.size();
    }
    // The textured, normal and lit pairs each get their own copy of the textured pixel shader.
    for (int pair = 0; pair < 4; ++pair) {
        const std::string& source = PixelSource(pair, false);
        CheckHResult(GR_D3D_Device->CreatePixelShader(source.data(), source.size(), &s.pixel[pair]), "",
                     kSource, 413);
        const std::string& plain = PixelSource(pair, true);
        CheckHResult(GR_D3D_Device->CreatePixelShader(plain.data(), plain.size(), &s.plainPixel[pair]), "",
                     kSource, 413);
    }
    using gpu::Format;
    const gpu::InputElementDesc layout36[] = {{"POSITION", 0, Format::R32G32B32_Float, 0, 0},
                                              {"NORMAL", 0, Format::R32G32B32_Float, 0, 12},
                                              {"COLOR", 0, Format::R8G8B8A8_UNorm, 0, 24},
                                              {"TEXCOORD", 0, Format::R32G32_Float, 0, 28}};
    const gpu::InputElementDesc layout16[] = {{"POSITION", 0, Format::R32G32B32_Float, 0, 0},
                                              {"COLOR", 0, Format::R8G8B8A8_UNorm, 0, 12}};
    const gpu::InputElementDesc layout24[] = {{"POSITION", 0, Format::R32G32B32_Float, 0, 12},
                                              {"COLOR", 0, Format::R8G8B8A8_UNorm, 0, 8},
                                              {"TEXCOORD", 0, Format::R32G32_Float, 0, 0}};
    s.layout36 = CreateLayout(layout36, 4, SHADER_PAIR_NORMAL, 517);
    s.layout16 = CreateLayout(layout16, 2, SHADER_PAIR_COLOUR, 533);
    s.layout24 = CreateLayout(layout24, 3, SHADER_PAIR_TEXTURED, 550);
}

void BuiltinShaders_Release() {
    BuiltinShaders& s = g_BuiltinShaders;
    gpu::SafeRelease(s.layout36);
    gpu::SafeRelease(s.layout16);
    gpu::SafeRelease(s.layout24);
    for (int pair = 0; pair < 4; ++pair) {
        gpu::SafeRelease(s.vertex[pair]);
        gpu::SafeRelease(s.pixel[pair]);
        gpu::SafeRelease(s.plainPixel[pair]);
        s.vertexBytecode[pair] = nullptr;
        s.vertexBytecodeSize[pair] = 0;
    }
    for (LayoutCache& cache : g_LayoutCaches) {
        for (LayoutCacheEntry& e : cache.entries) gpu::SafeRelease(e.layout);
        cache = LayoutCache{};
    }
}

gpu::InputLayout* BuiltinShaders_LayoutFor(int pair, VertexFormat* format) {
    LayoutCache& cache = g_LayoutCaches[pair];
    if (cache.lastHit >= 0 && cache.entries[cache.lastHit].formatId == format->id) {
        return cache.entries[cache.lastHit].layout;
    }
    for (size_t i = 0; i < cache.entries.size(); ++i) {
        if (cache.entries[i].formatId != format->id) continue;
        cache.lastHit = static_cast<int>(i);
        return cache.entries[i].layout;
    }
    if (!GR_D3D_Device || !g_BuiltinShaders.vertexBytecode[pair] || !format->inputElements) return nullptr;
    gpu::InputLayout* layout =
        CreateLayout(format->inputElements, static_cast<uint32_t>(format->elementCount), pair, 0);
    if (!layout) {
        g_pDebugConsole->Output(
            "Could not generate input layout (is there a mismatch between your shader and vertex format?)\n");
        return nullptr;
    }
    cache.entries.push_back({format->id, layout});
    cache.lastHit = static_cast<int>(cache.entries.size() - 1);
    return layout;
}

const char* VertexUsage_SemanticName(int32_t usage) {
    static const char* const kNames[] = {"INVALID",     "POSITION",     "COLOR", "NORMAL",  "TEXCOORD",
                                         "BLENDWEIGHT", "BLENDINDICES", "PSIZE", "TANGENT", "BINORMAL",
                                         "TESSFACTOR",  "POSITIONT",    "FOG",   "DEPTH",   "SAMPLE"};
    return usage >= 0 && usage < 15 ? kNames[usage] : kNames[0];
}

void VertexFormat_BuildInputElements(VertexFormat* format) {
    format->FreeElements();
    if (format->elementCount <= 0) return;
    auto* list = static_cast<gpu::InputElementDesc*>(
        MemMgr_Alloc(sizeof(gpu::InputElementDesc) * static_cast<size_t>(format->elementCount)));
    for (int i = 0; i < format->elementCount; ++i) {
        const VertexElement& e = format->elements[i];
        uint32_t index = 0;
        for (int j = 0; j < i; ++j) index += format->elements[j].usage == e.usage ? 1 : 0;
        gpu::Format dxgi;
        switch (e.type) {
        case VERTEX_TYPE_FLOAT1:
            dxgi = gpu::Format::R32_Float;
            break;
        case VERTEX_TYPE_FLOAT2:
            dxgi = gpu::Format::R32G32_Float;
            break;
        case VERTEX_TYPE_FLOAT3:
            dxgi = gpu::Format::R32G32B32_Float;
            break;
        case VERTEX_TYPE_COLOUR:
            dxgi = gpu::Format::R8G8B8A8_UNorm;
            break;
        case VERTEX_TYPE_UBYTE4:
            dxgi = gpu::Format::R8G8B8A8_UInt;
            break;
        default:
            dxgi = gpu::Format::R32G32B32A32_Float;
            break;
        }
        list[i] = {VertexUsage_SemanticName(e.usage), index, dxgi, 0, e.offset, 0, 0};
    }
    format->inputElements = list;
}
