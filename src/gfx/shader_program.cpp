#include "gfx/shader_program.h"

#include "base/console.h"
#include "gfx/builtin_shaders.h"
#include "gfx/check_hresult.h"
#include "gfx/display.h"
#include "gfx/shader_asset.h"
#include "gfx/vertex_builder.h"
#include "gfx/vertex_format.h"
#include "platform/gpu/gpu.h"
#include "runtime/error_report.h"

#include <cstring>
#include <strings.h>

namespace {

constexpr const char* kSource = "Files/Graphics_API/DirectX11/ShaderM";

std::vector<ShaderProgram*> g_Programs;
CShader* g_Current = nullptr;
std::string g_LastErrorName;
int g_LastErrorStage = -1;

// A semantic name as a usage code: matched without regard to case; any other name is 4.
int UsageOfSemantic(const std::string& semantic) {
    for (int usage = 0; usage <= 13; ++usage) {
        if (strcasecmp(semantic.c_str(), VertexUsage_SemanticName(usage)) == 0) return usage;
    }
    return VERTEX_USAGE_TEXCOORD;
}

// The buffers, samplers, uniforms and input elements of both records, in their fixed order.
void BuildLists(ShaderProgram* p) {
    const ShaderReflection* stages[2] = {&p->vertex, &p->pixel};
    for (int stage = 0; stage < 2; ++stage) {
        for (const ShaderBlobBuffer& b : stages[stage]->buffers) {
            p->buffers.push_back({b.slot, b.size, stage, std::vector<uint8_t>(b.size, 0), nullptr, true});
        }
    }
    for (int stage = 0; stage < 2; ++stage) {
        for (const ShaderBlobSampler& s : stages[stage]->samplers)
            p->samplers.push_back({s.name, s.slot, stage});
    }
    const uint64_t vertexBuffers = p->vertex.buffers.size();
    for (int stage = 0; stage < 2; ++stage) {
        for (const ShaderBlobUniform& u : stages[stage]->uniforms) {
            const uint64_t buffer = (stage == 1 ? vertexBuffers : 0) + u.buffer;
            if (buffer >= p->buffers.size()) continue;
            ShaderConstantBuffer& b = p->buffers[buffer];
            // Writes go into the CPU copy: a uniform reaching past its buffer is dropped as well.
            if (uint64_t{u.offset} + u.size > b.size) continue;
            p->uniforms.push_back({u.name, b.cpu.data() + u.offset, static_cast<int>(buffer), u.offset,
                                   u.size, u.type, u.columns, u.rows, u.elements});
        }
    }
    for (const ShaderBlobInput& in : p->vertex.inputs)
        p->inputs.push_back({UsageOfSemantic(in.semantic), in.index});
}

// How a record's names meet the slots, pointing into the record and `names` (kept alive by the
// caller until the shader is made).
struct Signature {
    std::vector<gpu::ShaderBlockBinding> blocks;
    std::vector<gpu::ShaderSamplerBinding> samplers;
    std::vector<gpu::ShaderInputBinding> inputs;
    gpu::ShaderSignature Get() const {
        return {blocks.data(),   static_cast<uint32_t>(blocks.size()),
                samplers.data(), static_cast<uint32_t>(samplers.size()),
                inputs.data(),   static_cast<uint32_t>(inputs.size())};
    }
};
Signature SignatureOf(const ShaderReflection& r, const std::vector<ShaderInputElement>* inputs) {
    Signature s;
    for (const ShaderBlobBuffer& b : r.buffers) s.blocks.push_back({b.name.c_str(), b.slot, b.size});
    for (const ShaderBlobSampler& sampler : r.samplers)
        s.samplers.push_back({sampler.name.c_str(), sampler.slot});
    // The semantic names the layouts use, so that a record's spelling of one matches.
    for (size_t i = 0; inputs && i < inputs->size(); ++i) {
        s.inputs.push_back({VertexUsage_SemanticName((*inputs)[i].usage), (*inputs)[i].usageIndex});
    }
    return s;
}

// Both shaders, linked -> 0, -1 (vertex) or -2 (pixel or link); nothing kept on failure.
int MakeShaders(ShaderProgram* p) {
    const Signature vs = SignatureOf(p->vertex, &p->inputs);
    const Signature ps = SignatureOf(p->pixel, nullptr);
    const gpu::ShaderSignature vsSignature = vs.Get(), psSignature = ps.Get();
    if (gpu::Failed(GR_D3D_Device->CreateVertexShader(p->vertex.bytecode.data(), p->vertex.bytecode.size(),
                                                      &vsSignature, &p->vertexShader))) {
        return -1;
    }
    if (gpu::Failed(GR_D3D_Device->CreatePixelShader(p->pixel.bytecode.data(), p->pixel.bytecode.size(),
                                                     &psSignature, &p->pixelShader)) ||
        gpu::Failed(GR_D3D_Device->LinkShaders(p->vertexShader, p->pixelShader))) {
        gpu::SafeRelease(p->vertexShader);
        gpu::SafeRelease(p->pixelShader);
        return -2;
    }
    return 0;
}

// A device buffer for each constant buffer; a failure is reported and leaves that buffer null.
void MakeBuffers(ShaderProgram* p) {
    for (ShaderConstantBuffer& b : p->buffers) {
        gpu::BufferDesc desc;
        desc.byteWidth = b.size;
        desc.bindFlags = gpu::kBindConstantBuffer;
        CheckHResult(GR_D3D_Device->CreateBuffer(desc, nullptr, &b.buffer), "GR_D3D_Device->CreateBuffer",
                     kSource, __LINE__);
        b.dirty = true;
    }
}

void ReleaseDeviceObjects(ShaderProgram* p) {
    gpu::SafeRelease(p->vertexShader);
    gpu::SafeRelease(p->pixelShader);
    for (ShaderConstantBuffer& b : p->buffers) {
        gpu::SafeRelease(b.buffer);
        b.dirty = true;
    }
    for (ShaderProgram::Layout& l : p->layouts) gpu::SafeRelease(l.layout);
    p->layouts.clear();
    p->lastLayout = -1;
}

// The element a built-in format gives for a usage -> false when it has none.
bool BuiltinElement(uint32_t format, int usage, gpu::InputElementDesc* out) {
    using gpu::Format;
    struct Row {
        uint32_t format;
        int usage;
        Format dxgi;
        uint32_t offset;
    };
    static const Row kRows[] = {{16, VERTEX_USAGE_POSITION, Format::R32G32B32_Float, 0},
                                {16, VERTEX_USAGE_COLOUR, Format::R8G8B8A8_UNorm, 12},
                                {24, VERTEX_USAGE_TEXCOORD, Format::R32G32_Float, 0},
                                {24, VERTEX_USAGE_COLOUR, Format::R8G8B8A8_UNorm, 8},
                                {24, VERTEX_USAGE_POSITION, Format::R32G32B32_Float, 12},
                                {36, VERTEX_USAGE_POSITION, Format::R32G32B32_Float, 0},
                                {36, VERTEX_USAGE_NORMAL, Format::R32G32B32_Float, 12},
                                {36, VERTEX_USAGE_COLOUR, Format::R8G8B8A8_UNorm, 24},
                                {36, VERTEX_USAGE_TEXCOORD, Format::R32G32_Float, 28}};
    for (const Row& row : kRows) {
        if (row.format != format || row.usage != usage) continue;
        out->format = row.dxgi;
        out->alignedByteOffset = row.offset;
        return true;
    }
    return false;
}

} // namespace

const char* ShaderBuiltinUniform_Name(int which) {
    static const char* const kNames[SHADER_U_COUNT] = {
        "tx_Matrices",      "tx_Lights_Direction", "tx_Lights_PosRange", "tx_Lights_Colour",
        "tx_AmbientColour", "tx_LightingEnabled",  "tx_VS_FogEnabled",   "tx_PS_FogEnabled",
        "tx_FogStart",      "tx_RcpFogRange",      "tx_FogColour",       "tx_AlphaTestEnabled",
        "tx_AlphaRefValue"};
    return which >= 0 && which < SHADER_U_COUNT ? kNames[which] : "";
}

int ShaderProgram_Create(const uint8_t* vertexBlob, size_t vertexSize, const uint8_t* pixelBlob,
                         size_t pixelSize) {
    auto* p = new ShaderProgram();
    if (!ShaderBlob_Read(vertexBlob, vertexSize, &p->vertex)) {
        delete p;
        return -1;
    }
    if (!ShaderBlob_Read(pixelBlob, pixelSize, &p->pixel)) {
        delete p;
        return -2;
    }
    BuildLists(p);
    if (GR_D3D_Device) {
        const int result = MakeShaders(p);
        if (result < 0) {
            delete p;
            return result;
        }
        MakeBuffers(p);
    }
    g_Programs.push_back(p);
    return static_cast<int>(g_Programs.size() - 1);
}

ShaderProgram* ShaderProgram_Get(int index) {
    return index >= 0 && index < static_cast<int>(g_Programs.size()) ? g_Programs[index] : nullptr;
}

int ShaderProgram_Count() {
    return static_cast<int>(g_Programs.size());
}

void ShaderProgram_CommitConstants(ShaderProgram* p) {
    for (ShaderConstantBuffer& b : p->buffers) {
        if (b.dirty && b.buffer) {
            GR_D3D_Context->UpdateSubresource(b.buffer, 0, nullptr, b.cpu.data(), 0, 0);
            b.dirty = false;
        }
        if (b.stage == 1) {
            GR_D3D_Context->PSSetConstantBuffers(b.slot, 1, &b.buffer);
        } else {
            GR_D3D_Context->VSSetConstantBuffers(b.slot, 1, &b.buffer);
        }
    }
}

gpu::InputLayout* ShaderProgram_GetInputLayout(ShaderProgram* p, uint32_t format) {
    if (p->lastLayout >= 0 && p->layouts[p->lastLayout].format == format)
        return p->layouts[p->lastLayout].layout;
    for (size_t i = 0; i < p->layouts.size(); ++i) {
        if (p->layouts[i].format != format) continue;
        p->lastLayout = static_cast<int>(i);
        return p->layouts[i].layout;
    }
    if (!p->vertexShader) return nullptr; // released: nothing to make it against
    // One element per input of the shader that the format supplies, in the shader's order.
    std::vector<gpu::InputElementDesc> elements;
    const VertexFormat* custom = (format & kVertexFormatUserBit) ? VertexFormat_Get(format) : nullptr;
    for (const ShaderInputElement& in : p->inputs) {
        gpu::InputElementDesc e{VertexUsage_SemanticName(in.usage), in.usageIndex};
        if (custom) {
            bool found = false;
            for (int j = 0; j < custom->elementCount && custom->inputElements && !found; ++j) {
                if (custom->elements[j].usage != in.usage ||
                    custom->inputElements[j].semanticIndex != in.usageIndex)
                    continue;
                e = custom->inputElements[j];
                e.semanticName = VertexUsage_SemanticName(in.usage);
                found = true;
            }
            if (found) elements.push_back(e);
        } else if (BuiltinElement(format, in.usage, &e)) {
            elements.push_back(e);
        }
    }
    gpu::InputLayout* layout = nullptr;
    if (!elements.empty() &&
        gpu::Failed(GR_D3D_Device->CreateInputLayout(elements.data(), static_cast<uint32_t>(elements.size()),
                                                     p->vertexShader, &layout))) {
        g_pDebugConsole->Output(
            "Could not generate input layout (is there a mismatch between your shader and vertex format?)\n");
        layout = nullptr;
    }
    p->layouts.push_back({format, layout});
    p->lastLayout = static_cast<int>(p->layouts.size() - 1);
    return layout;
}

void ShaderProgram_ReleaseAll() {
    for (ShaderProgram* p : g_Programs) ReleaseDeviceObjects(p);
}

void ShaderProgram_RecreateAll() {
    if (!GR_D3D_Device) return;
    for (ShaderProgram* p : g_Programs) {
        if (p->vertexShader) continue;
        if (MakeShaders(p) == 0) MakeBuffers(p);
    }
}

void ShaderProgram_FreeAll() {
    GR_Shader_SetCurrent(nullptr);
    for (ShaderProgram* p : g_Programs) {
        ReleaseDeviceObjects(p);
        delete p;
    }
    g_Programs.clear();
}

// ---- Shader assets ----

bool Shader_Link(CShader* shader) {
    shader->program = -1;
    if (shader->vertexRecord && shader->pixelRecord) {
        const int index = ShaderProgram_Create(shader->vertexRecord, shader->vertexRecordSize,
                                               shader->pixelRecord, shader->pixelRecordSize);
        if (index >= 0) {
            shader->program = index;
            return true;
        }
        shader->errorText = index == -1 ? "Vertex shader not compatible with this device"
                                        : "Pixel shader not compatible with this device";
        shader->errorStage = index == -1 ? 0 : 1;
        return false;
    }
    // One record only: it holds the text of its stage's failed build (up to its NUL or its end).
    const uint8_t* text = shader->vertexRecord ? shader->vertexRecord : shader->pixelRecord;
    if (!text) return false;
    const size_t size = shader->vertexRecord ? shader->vertexRecordSize : shader->pixelRecordSize;
    shader->errorText =
        std::string(reinterpret_cast<const char*>(text), strnlen(reinterpret_cast<const char*>(text), size));
    shader->errorStage = shader->vertexRecord ? 0 : 1;
    return false;
}

bool Shader_Prepare(CShader* shader) {
    const bool linked = Shader_Link(shader);
    if (linked) {
        shader->baseTextureSampler = Shader_GetSamplerIndex(shader, "tx_BaseTexture");
        for (int u = 0; u < SHADER_U_COUNT; ++u) {
            shader->builtinUniforms[u] = Shader_GetUniformIndex(shader, ShaderBuiltinUniform_Name(u));
        }
    }
    return linked;
}

int Shader_GetUniformIndex(const CShader* shader, const char* name) {
    const ShaderProgram* p = shader && name ? ShaderProgram_Get(shader->program) : nullptr;
    if (!p) return -1;
    for (size_t i = 0; i < p->uniforms.size(); ++i) {
        const std::string& u = p->uniforms[i].name;
        if (u == name ||
            (u.size() == strlen(name) + 1 && u[0] == '_' && u.compare(1, std::string::npos, name) == 0))
            return static_cast<int>(i);
    }
    return -1;
}

int Shader_GetSamplerIndex(const CShader* shader, const char* name) {
    const ShaderProgram* p = shader && name ? ShaderProgram_Get(shader->program) : nullptr;
    if (!p) return -1;
    const std::string prefixed = std::string("sampler__") + name;
    for (const ShaderSampler& s : p->samplers) {
        if (s.name == name || s.name == prefixed) return static_cast<int>(s.slot);
    }
    return -1;
}

void Shader_ReportLinkError(const CShader* shader) {
    if (!shader || !shader->errorText) return;
    g_LastErrorName = shader->name ? shader->name : "";
    g_LastErrorStage = shader->errorStage;
    ReportRuntimeErrorText(shader->errorText->c_str());
}

const char* Shader_LastLinkErrorName() {
    return g_LastErrorName.c_str();
}

int Shader_LastLinkErrorStage() {
    return g_LastErrorStage;
}

// ---- The current shader ----

void GR_Shader_SetCurrent(CShader* shader) {
    if (shader == g_Current) return;
    VertexBuilder_Flush(); // what is pending draws with the shader it was made under
    g_Current = shader;
}

CShader* GR_Shader_Current() {
    return g_Current;
}

ShaderProgram* GR_Shader_CurrentProgram() {
    return g_Current ? ShaderProgram_Get(g_Current->program) : nullptr;
}

int GR_Shader_BaseTextureStage() {
    return g_Current ? g_Current->baseTextureSampler : 0;
}

BuiltinShaderScope::BuiltinShaderScope() : saved_(g_Current) {
    GR_Shader_SetCurrent(nullptr);
}

BuiltinShaderScope::~BuiltinShaderScope() {
    GR_Shader_SetCurrent(saved_);
}
