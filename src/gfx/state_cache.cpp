#include "gfx/state_cache.h"

#include "gfx/check_hresult.h"
#include "gfx/display.h"
#include "gfx/matrix_set.h"
#include "gfx/render_state.h"
#include "gfx/texture_stages.h"
#include "platform/gpu/gpu.h"

#include <cfloat>
#include <cstring>

namespace {

constexpr const char* kSource = "Files/Graphics_API/DirectX11/StateManagerM";
constexpr int kStages = 8;
constexpr int kSamplerKinds = 9;

struct Light {
    float colour[4];
    float position[3]; // or direction
    float range;
    int type; // 0 directional, 1 point
    bool enabled;
};

// The cached values of the render and sampler states (what Save copies).
struct Values {
    bool depthEnable, depthWrite, alphaTest, blendEnable, fogEnable, lighting, stencilEnable;
    uint32_t fillMode, cullMode, depthFunc, alphaRef, fogColour, colourWriteMask;
    uint32_t srcBlend, destBlend, srcBlendAlpha, destBlendAlpha, blendOp, blendOpAlpha;
    uint32_t stencilFail, stencilDepthFail, stencilPass, stencilFunc, stencilRef, stencilReadMask,
        stencilWriteMask;
    float fogStart, fogEnd;
    uint32_t sampler[kSamplerKinds][kStages];
};

struct Cache {
    uint32_t dirty = 0;
    Values values{};
    Values saved{};
    // Mirrors of depth enable, fog enable, lighting enable and cull mode.
    bool depthMirror = false, fogMirror = false, lightingMirror = false;
    uint32_t cullMirror = 0;
    float ambient[4] = {0, 0, 0, 1};
    Light lights[8] = {};
    gpu::BlendState* blend = nullptr;
    gpu::DepthStencilState* depthStencil = nullptr;
    gpu::RasterizerState* rasterizer = nullptr;
    gpu::SamplerState* samplers[kStages] = {};
    gpu::Buffer* matrices = nullptr;       // vertex slot 0
    gpu::Buffer* vertexMaterial = nullptr; // vertex slot 1
    gpu::Buffer* lightBuffer = nullptr;    // vertex slot 2
    gpu::Buffer* pixelMaterial = nullptr;  // pixel slot 0
};
Cache g_Cache;

void LoadMirrors() {
    g_Cache.depthMirror = g_Cache.values.depthEnable;
    g_Cache.fogMirror = g_Cache.values.fogEnable;
    g_Cache.lightingMirror = g_Cache.values.lighting;
    g_Cache.cullMirror = g_Cache.values.cullMode;
}

float FromBits(uint32_t bits) {
    return __builtin_bit_cast(float, bits);
}

// Engine values to device values.
gpu::Blend MapBlend(uint32_t v) {
    return (v >= 2 && v <= 11) || v == 14 || v == 15 ? static_cast<gpu::Blend>(v) : gpu::Blend::Zero;
}
gpu::Blend MapBlendAlpha(uint32_t v) {
    switch (v) {
    case 2:
    case 5:
    case 6:
    case 7:
    case 8:
    case 11:
    case 14:
    case 15:
        return static_cast<gpu::Blend>(v);
    case 3:
        return gpu::Blend::SrcAlpha;
    case 4:
        return gpu::Blend::InvSrcAlpha;
    case 9:
        return gpu::Blend::DestAlpha;
    case 10:
        return gpu::Blend::InvDestAlpha;
    default:
        return gpu::Blend::Zero;
    }
}
gpu::Comparison MapCompare(uint32_t v) {
    return v >= 1 && v <= 7 ? static_cast<gpu::Comparison>(v) : gpu::Comparison::Always;
}
gpu::StencilOp MapStencilOp(uint32_t v) {
    return v >= 2 && v <= 8 ? static_cast<gpu::StencilOp>(v) : gpu::StencilOp::Keep;
}
gpu::BlendOp MapEquation(uint32_t v) {
    switch (v) {
    case 1:
        return gpu::BlendOp::RevSubtract; // destination minus source
    case 2:
        return gpu::BlendOp::Subtract; // source minus destination
    case 3:
        return gpu::BlendOp::Min;
    case 4:
        return gpu::BlendOp::Max;
    default:
        return gpu::BlendOp::Add;
    }
}

// A constant buffer made on first use, then filled.
void Upload(gpu::Buffer** buffer, const void* data, uint32_t size, int line) {
    if (!*buffer) {
        gpu::BufferDesc desc;
        desc.byteWidth = size;
        desc.bindFlags = gpu::kBindConstantBuffer;
        CheckHResult(GR_D3D_Device->CreateBuffer(desc, nullptr, buffer), "GR_D3D_Device->CreateBuffer",
                     kSource, line);
        if (!*buffer) return;
    }
    GR_D3D_Context->UpdateSubresource(*buffer, 0, nullptr, data, 0, 0);
}

void ApplyMatrices() {
    float data[48];
    Matrix44 wvp;
    Matrix_MultiplyNoAlias(&wvp, *GR_GetMatrixPointer(MATRIX_WORLD_VIEW),
                           *GR_GetMatrixPointer(MATRIX_PROJECTION));
    memcpy(data, GR_GetMatrixPointer(MATRIX_WORLD)->m, 64);
    memcpy(data + 16, GR_GetMatrixPointer(MATRIX_WORLD_VIEW)->m, 64);
    memcpy(data + 32, wvp.m, 64);
    Upload(&g_Cache.matrices, data, sizeof data, __LINE__);
    GR_D3D_Context->VSSetConstantBuffers(0, 1, &g_Cache.matrices);
}

void ApplyVertexMaterial() {
    const Values& v = g_Cache.values;
    struct {
        int32_t lighting, fog;
        float fogStart, rcpFogRange;
    } data = {v.lighting ? 1 : 0, v.fogEnable ? 1 : 0, v.fogStart,
              v.fogEnd - v.fogStart > 0.0f ? 1.0f / (v.fogEnd - v.fogStart) : 1.0f};
    Upload(&g_Cache.vertexMaterial, &data, sizeof data, __LINE__);
    GR_D3D_Context->VSSetConstantBuffers(1, 1, &g_Cache.vertexMaterial);
}

void ApplyLights() {
    float data[4 + 16 * 8] = {};
    memcpy(data, g_Cache.ambient, sizeof g_Cache.ambient);
    for (int block = 0; block < 2; ++block) {
        for (int i = 0; i < 8; ++i) {
            float* record = data + 4 + (block * 8 + i) * 8;
            const Light& light = g_Cache.lights[i];
            if (light.enabled && light.type == block) {
                const float r[8] = {light.position[0], light.position[1], light.position[2], light.range,
                                    light.colour[0],   light.colour[1],   light.colour[2],   light.colour[3]};
                memcpy(record, r, sizeof r);
            } else {
                const float none[8] = {0, 1, 0, 1, 0, 0, 0, 0};
                memcpy(record, none, sizeof none);
            }
        }
    }
    Upload(&g_Cache.lightBuffer, data, sizeof data, __LINE__);
    GR_D3D_Context->VSSetConstantBuffers(2, 1, &g_Cache.lightBuffer);
}

void ApplyPixelMaterial() {
    const Values& v = g_Cache.values;
    struct {
        int32_t fog;
        float red, green, blue;
        int32_t alphaTest;
        float alphaRef;
        float pad[2];
    } data = {v.fogEnable ? 1 : 0,
              (v.fogColour & 0xFF) / 255.0f,
              ((v.fogColour >> 8) & 0xFF) / 255.0f,
              ((v.fogColour >> 16) & 0xFF) / 255.0f,
              v.alphaTest ? 1 : 0,
              static_cast<float>(v.alphaRef) / 255.0f,
              {0, 0}};
    Upload(&g_Cache.pixelMaterial, &data, sizeof data, __LINE__);
    GR_D3D_Context->PSSetConstantBuffers(0, 1, &g_Cache.pixelMaterial);
}

void ApplyBlend() {
    const Values& v = g_Cache.values;
    gpu::SafeRelease(g_Cache.blend);
    gpu::BlendDesc desc;
    gpu::RenderTargetBlendDesc& rt = desc.renderTarget[0];
    rt.blendEnable = v.blendEnable;
    rt.srcBlend = MapBlend(v.srcBlend);
    rt.destBlend = MapBlend(v.destBlend);
    rt.blendOp = MapEquation(v.blendOp);
    rt.srcBlendAlpha = MapBlendAlpha(v.srcBlendAlpha);
    rt.destBlendAlpha = MapBlendAlpha(v.destBlendAlpha);
    rt.blendOpAlpha = MapEquation(v.blendOpAlpha);
    rt.renderTargetWriteMask = static_cast<uint8_t>(v.colourWriteMask & 0xF);
    CheckHResult(GR_D3D_Device->CreateBlendState(desc, &g_Cache.blend), "GR_D3D_Device->CreateBlendState",
                 kSource, __LINE__);
    const float factor[4] = {0, 0, 0, 0};
    GR_D3D_Context->OMSetBlendState(g_Cache.blend, factor, 0xFFFFFFFF);
}

void ApplyDepthStencil() {
    const Values& v = g_Cache.values;
    gpu::SafeRelease(g_Cache.depthStencil);
    gpu::DepthStencilDesc desc;
    desc.depthEnable = v.depthEnable;
    desc.depthWriteAll = v.depthWrite;
    desc.depthFunc = MapCompare(v.depthFunc);
    desc.stencilEnable = v.stencilEnable;
    desc.stencilReadMask = static_cast<uint8_t>(v.stencilReadMask & 0xFF);
    desc.stencilWriteMask = static_cast<uint8_t>(v.stencilWriteMask & 0xFF);
    desc.frontFace = {MapStencilOp(v.stencilFail), MapStencilOp(v.stencilDepthFail),
                      MapStencilOp(v.stencilPass), MapCompare(v.stencilFunc)};
    desc.backFace = desc.frontFace;
    CheckHResult(GR_D3D_Device->CreateDepthStencilState(desc, &g_Cache.depthStencil),
                 "GR_D3D_Device->CreateDepthStencilState", kSource, __LINE__);
    GR_D3D_Context->OMSetDepthStencilState(g_Cache.depthStencil, v.stencilRef);
}

void ApplyRasterizer() {
    const Values& v = g_Cache.values;
    gpu::SafeRelease(g_Cache.rasterizer);
    gpu::RasterizerDesc desc;
    desc.fillMode = v.fillMode == 1 || v.fillMode == 2 ? gpu::FillMode::Wireframe : gpu::FillMode::Solid;
    desc.cullMode = v.cullMode == 1   ? gpu::CullMode::Front
                    : v.cullMode == 2 ? gpu::CullMode::Back
                                      : gpu::CullMode::None;
    desc.frontCounterClockwise = false;
    desc.depthClipEnable = true;
    desc.scissorEnable = true;
    CheckHResult(GR_D3D_Device->CreateRasterizerState(desc, &g_Cache.rasterizer),
                 "GR_D3D_Device->CreateRasterizerState", kSource, __LINE__);
    GR_D3D_Context->RSSetState(g_Cache.rasterizer);
}

// Rebuilds the flagged samplers -> the highest rebuilt stage + 1.
int BuildSamplers() {
    int count = 0;
    const bool lowLevel = GR_D3D_Device->GetFeatureLevel() <= gpu::FeatureLevel::Level_9_3;
    for (int stage = 0; stage < kStages; ++stage) {
        if (!(g_Cache.dirty & (kStateSampler0 << stage))) continue;
        gpu::SafeRelease(g_Cache.samplers[stage]);
        const auto value = [&](int kind) { return g_Cache.values.sampler[kind][stage]; };
        gpu::SamplerDesc desc;
        if (value(SS_MIPFILTER) == 2) {
            desc.filter = gpu::kFilterAnisotropic;
        } else {
            desc.filter = (value(SS_MAGFILTER) == 1 ? gpu::kFilterMagLinear : 0) |
                          (value(SS_MINFILTER) == 1 ? gpu::kFilterMinLinear : 0) |
                          (value(SS_MIPFILTER) == 1 ? gpu::kFilterMipLinear : 0);
        }
        desc.addressU = value(SS_ADDRESSU) ? gpu::TextureAddress::Clamp : gpu::TextureAddress::Wrap;
        desc.addressV = value(SS_ADDRESSV) ? gpu::TextureAddress::Clamp : gpu::TextureAddress::Wrap;
        desc.addressW = gpu::TextureAddress::Clamp;
        desc.mipLODBias = FromBits(value(SS_MIPBIAS));
        desc.maxAnisotropy = value(SS_MAXANISO);
        desc.comparisonFunc = gpu::Comparison::Never;
        desc.minLOD = FromBits(value(SS_MIPMIP));
        desc.maxLOD = lowLevel ? FLT_MAX : FromBits(value(SS_MAXMIP));
        CheckHResult(GR_D3D_Device->CreateSamplerState(desc, &g_Cache.samplers[stage]), "", "", 0);
        g_Cache.dirty &= ~(kStateSampler0 << stage);
        count = stage + 1;
    }
    return count;
}

} // namespace

void D3DStateCache_SetRenderState(int n, uint32_t value) {
    Values& v = g_Cache.values;
    uint32_t group = 0;
    switch (n) {
    case RS_ZTESTENABLE:
        v.depthEnable = value != 0, g_Cache.depthMirror = v.depthEnable, group = kStateDepthStencil;
        break;
    case RS_FILLMODE:
        v.fillMode = value, group = kStateRasterizer;
        break;
    case RS_ZWRITEENABLE:
        v.depthWrite = value != 0, group = kStateDepthStencil;
        break;
    case RS_ALPHATESTENABLE:
        v.alphaTest = value != 0, group = kStatePixelMaterial;
        break;
    case RS_SRCBLEND:
        v.srcBlend = value, group = kStateBlend;
        break;
    case RS_DESTBLEND:
        v.destBlend = value, group = kStateBlend;
        break;
    case RS_CULLMODE:
        v.cullMode = value, g_Cache.cullMirror = value, group = kStateRasterizer;
        break;
    case RS_ZFUNC:
        v.depthFunc = value, group = kStateDepthStencil;
        break;
    case RS_ALPHAREF:
        v.alphaRef = value, group = kStatePixelMaterial;
        break;
    case RS_BLENDENABLE:
        v.blendEnable = value != 0, group = kStateBlend;
        break;
    case RS_FOGENABLE:
        v.fogEnable = value != 0, g_Cache.fogMirror = v.fogEnable;
        group = kStatePixelMaterial | kStateVertexMaterial;
        break;
    case RS_FOGCOLOR:
        v.fogColour = value, group = kStatePixelMaterial;
        break;
    case RS_FOGSTART:
        v.fogStart = FromBits(value), group = kStateVertexMaterial;
        break;
    case RS_FOGEND:
        v.fogEnd = FromBits(value), group = kStateVertexMaterial;
        break;
    case RS_LIGHTING:
        v.lighting = value != 0, g_Cache.lightingMirror = v.lighting, group = kStateVertexMaterial;
        break;
    case RS_COLORWRITEENABLE:
        v.colourWriteMask = value, group = kStateBlend;
        break;
    case RS_STENCILENABLE:
        v.stencilEnable = value != 0, group = kStateDepthStencil;
        break;
    case RS_STENCILFAIL:
        v.stencilFail = value, group = kStateDepthStencil;
        break;
    case RS_STENCILZFAIL:
        v.stencilDepthFail = value, group = kStateDepthStencil;
        break;
    case RS_STENCILPASS:
        v.stencilPass = value, group = kStateDepthStencil;
        break;
    case RS_STENCILFUNC:
        v.stencilFunc = value, group = kStateDepthStencil;
        break;
    case RS_STENCILREF:
        v.stencilRef = value, group = kStateDepthStencil;
        break;
    case RS_STENCILREADMASK:
        v.stencilReadMask = value, group = kStateDepthStencil;
        break;
    case RS_STENCILWRITEMASK:
        v.stencilWriteMask = value, group = kStateDepthStencil;
        break;
    case RS_SRCBLENDALPHA:
        v.srcBlendAlpha = value, group = kStateBlend;
        break;
    case RS_DESTBLENDALPHA:
        v.destBlendAlpha = value, group = kStateBlend;
        break;
    case RS_BLENDOP:
        v.blendOp = value, group = kStateBlend;
        break;
    case RS_BLENDOPALPHA:
        v.blendOpAlpha = value, group = kStateBlend;
        break;
    default:
        break;
    }
    g_Cache.dirty |= group;
}

void D3DStateCache_SetSamplerState(int stage, int kind, uint32_t value) {
    if (stage < 0 || stage >= kStages || kind < 0 || kind >= kSamplerKinds) return;
    g_Cache.values.sampler[kind][stage] = value;
    if (GR_BoundTextures[stage]) g_Cache.dirty |= kStateSampler0 << stage;
}

void D3DStateCache_Apply(bool builtinShaders) {
    if (!g_Cache.dirty || !GR_D3D_Device) return;
    if (builtinShaders) {
        if (g_Cache.dirty & kStateMatrices) ApplyMatrices();
        if (g_Cache.dirty & kStateVertexMaterial) ApplyVertexMaterial();
        if (g_Cache.dirty & kStateLights) ApplyLights();
        if (g_Cache.dirty & kStatePixelMaterial) ApplyPixelMaterial();
    }
    if (g_Cache.dirty & kStateBlend) ApplyBlend();
    if (g_Cache.dirty & kStateDepthStencil) ApplyDepthStencil();
    if (g_Cache.dirty & kStateRasterizer) ApplyRasterizer();
    if (g_Cache.dirty & (0xFFu * kStateSampler0)) {
        const int count = BuildSamplers();
        if (count > 0) GR_D3D_Context->PSSetSamplers(0, static_cast<uint32_t>(count), g_Cache.samplers);
    }
    g_Cache.dirty = builtinShaders ? 0 : (g_Cache.dirty & kStateBuiltinBuffers);
}

void D3DStateCache_Reset() {
    Values& v = g_Cache.values;
    v.srcBlend = v.srcBlendAlpha = static_cast<uint32_t>(gpu::Blend::One);
    v.destBlend = v.destBlendAlpha = static_cast<uint32_t>(gpu::Blend::Zero);
    v.blendEnable = false;
    v.depthEnable = true;
    v.cullMode = 0;
    v.lighting = true;
    v.fillMode = 3;
    LoadMirrors();
    g_Cache.dirty |= 0x3FFE;
}

void D3DStateCache_Save() {
    g_Cache.saved = g_Cache.values;
}

void D3DStateCache_Restore() {
    g_Cache.values = g_Cache.saved;
    LoadMirrors();
    g_Cache.dirty |= 0x3FFE;
}

void D3DStateCache_Release() {
    gpu::SafeRelease(g_Cache.blend);
    gpu::SafeRelease(g_Cache.depthStencil);
    gpu::SafeRelease(g_Cache.rasterizer);
    for (gpu::SamplerState*& s : g_Cache.samplers) gpu::SafeRelease(s);
    gpu::SafeRelease(g_Cache.matrices);
    gpu::SafeRelease(g_Cache.vertexMaterial);
    gpu::SafeRelease(g_Cache.lightBuffer);
    gpu::SafeRelease(g_Cache.pixelMaterial);
}

void D3DStateCache_MarkDirty(uint32_t groups) {
    g_Cache.dirty |= groups;
}

uint32_t D3DStateCache_DirtyFlags() {
    return g_Cache.dirty;
}

bool D3DStateCache_LightingEnabled() {
    return g_Cache.lightingMirror;
}

bool D3DStateCache_FogEnabled() {
    return g_Cache.fogMirror;
}

bool D3DStateCache_AlphaTestEnabled() {
    return g_Cache.values.alphaTest;
}

namespace {
void SetColour(float* out, uint32_t colour) {
    out[0] = (colour & 0xFF) / 255.0f;
    out[1] = ((colour >> 8) & 0xFF) / 255.0f;
    out[2] = ((colour >> 16) & 0xFF) / 255.0f;
    out[3] = 1.0f;
}
} // namespace

void Light_DefineDirection(int light, float x, float y, float z, uint32_t colour) {
    if (light < 0 || light > 7) return;
    Light& l = g_Cache.lights[light];
    l.type = 0;
    l.position[0] = x, l.position[1] = y, l.position[2] = z;
    SetColour(l.colour, colour);
    g_Cache.dirty |= kStateLights;
}

void Light_DefinePoint(int light, float x, float y, float z, float range, uint32_t colour) {
    if (light < 0 || light > 7) return;
    Light& l = g_Cache.lights[light];
    l.type = 1;
    l.position[0] = x, l.position[1] = y, l.position[2] = z;
    l.range = range;
    SetColour(l.colour, colour);
    g_Cache.dirty |= kStateLights;
}

void Light_Enable(int light, bool on) {
    if (light < 0 || light > 7) return;
    g_Cache.lights[light].enabled = on;
    g_Cache.dirty |= kStateLights;
}

void Light_SetAmbient(uint32_t colour) {
    SetColour(g_Cache.ambient, colour);
    g_Cache.dirty |= kStateLights;
}
