// The values and descriptions of the GPU contract (gpu.h), shaped after Direct3D 11 so that the
// renderer keeps the numbers it was written with: result codes, DXGI format numbers, usages, bind
// and CPU-access flags, map kinds, topologies, blend, comparison and stencil codes, filters.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gpu {

// Result of a device call: negative on failure (Direct3D's HRESULT).
using HRESULT = int32_t;
inline constexpr HRESULT kOk = 0;
inline constexpr HRESULT kFalse = 1; // success without the effect asked (a present skipped)
inline constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT kOutOfMemory = static_cast<HRESULT>(0x8007000E);
inline constexpr HRESULT kInvalidArg = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT kInvalidCall = static_cast<HRESULT>(0x887A0001);
inline constexpr HRESULT kDeviceRemoved = static_cast<HRESULT>(0x887A0005);
inline constexpr HRESULT kDeviceHung = static_cast<HRESULT>(0x887A0006);
inline constexpr HRESULT kDeviceReset = static_cast<HRESULT>(0x887A0007);
inline constexpr HRESULT kWasStillDrawing = static_cast<HRESULT>(0x887A000A);
inline constexpr HRESULT kStatusOccluded = 0x087A0001; // success: the window shows nothing now

// Present flags.
inline constexpr uint32_t kPresentRestart = 0x4;
inline constexpr uint32_t kPresentDoNotWait = 0x8;
inline constexpr uint32_t kPresentAllowTearing = 0x200;
inline constexpr bool Failed(HRESULT hr) {
    return hr < 0;
}

// Texel and vertex-element formats, numbered as DXGI numbers them.
enum class Format : uint32_t {
    Unknown = 0,
    R32G32B32A32_Float = 2,
    R32G32B32_Float = 6,
    R16G16B16A16_Float = 10,
    R32G32_Float = 16,
    R8G8B8A8_UNorm = 28,
    R8G8B8A8_UInt = 30,
    R32_Float = 41,
    R24G8_Typeless = 44,
    D24_UNorm_S8_UInt = 45,
    R24_UNorm_X8_Typeless = 46,
    R8G8_UNorm = 49,
    R16_Float = 54,
    R8_UNorm = 61,
    BC1_UNorm = 71,
    BC2_UNorm = 74,
    BC3_UNorm = 77,
    BC7_UNorm = 98,
    B4G4R4A4_UNorm = 115,
};
// Bytes per texel (per 4x4 block for the block-compressed formats); 0 for Unknown.
uint32_t FormatBytes(Format format);
bool FormatIsBlockCompressed(Format format);

enum class Usage : uint32_t { Default = 0, Immutable = 1, Dynamic = 2, Staging = 3 };

// Bind flags.
inline constexpr uint32_t kBindVertexBuffer = 0x1;
inline constexpr uint32_t kBindIndexBuffer = 0x2;
inline constexpr uint32_t kBindConstantBuffer = 0x4;
inline constexpr uint32_t kBindShaderResource = 0x8;
inline constexpr uint32_t kBindRenderTarget = 0x20;
inline constexpr uint32_t kBindDepthStencil = 0x40;
// CPU access flags.
inline constexpr uint32_t kCpuAccessWrite = 0x10000;
inline constexpr uint32_t kCpuAccessRead = 0x20000;

enum class MapKind : uint32_t { Read = 1, Write = 2, ReadWrite = 3, WriteDiscard = 4, WriteNoOverwrite = 5 };

// Primitive topologies; the batch's primitive types 1 to 5 have the same numbers.
enum class Topology : uint32_t {
    Undefined = 0,
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5
};

// Clear flags of ClearDepthStencilView.
inline constexpr uint32_t kClearDepth = 0x1;
inline constexpr uint32_t kClearStencil = 0x2;

enum class Blend : uint32_t {
    Zero = 1,
    One = 2,
    SrcColor = 3,
    InvSrcColor = 4,
    SrcAlpha = 5,
    InvSrcAlpha = 6,
    DestAlpha = 7,
    InvDestAlpha = 8,
    DestColor = 9,
    InvDestColor = 10,
    SrcAlphaSat = 11,
    BlendFactor = 14,
    InvBlendFactor = 15,
};
enum class BlendOp : uint32_t { Add = 1, Subtract = 2, RevSubtract = 3, Min = 4, Max = 5 };
enum class Comparison : uint32_t {
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8
};
enum class StencilOp : uint32_t {
    Keep = 1,
    Zero = 2,
    Replace = 3,
    IncrSat = 4,
    DecrSat = 5,
    Invert = 6,
    Incr = 7,
    Decr = 8
};
enum class FillMode : uint32_t { Wireframe = 2, Solid = 3 };
enum class CullMode : uint32_t { None = 1, Front = 2, Back = 3 };
enum class TextureAddress : uint32_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4, MirrorOnce = 5 };

// Filter codes: 0x1 linear between mip levels, 0x4 linear magnification, 0x10 linear
// minification; 0x55 anisotropic.
inline constexpr uint32_t kFilterMipLinear = 0x1;
inline constexpr uint32_t kFilterMagLinear = 0x4;
inline constexpr uint32_t kFilterMinLinear = 0x10;
inline constexpr uint32_t kFilterAnisotropic = 0x55;

// What a format can do on a device (CheckFormatSupport), Direct3D's bits.
inline constexpr uint32_t kFormatSupportTexture2D = 0x20;
inline constexpr uint32_t kFormatSupportShaderSample = 0x200;
inline constexpr uint32_t kFormatSupportMip = 0x1000;
inline constexpr uint32_t kFormatSupportRenderTarget = 0x4000;
inline constexpr uint32_t kFormatSupportBlendable = 0x8000;
inline constexpr uint32_t kFormatSupportDepthStencil = 0x10000;
inline constexpr uint32_t kFormatSupportMultisampleResolve = 0x40000;
inline constexpr uint32_t kFormatSupportMultisampleRenderTarget = 0x200000;
// What a Direct3D 11 device at feature level 11_0 reports for a format (0 for Unknown); backends
// take away what they lack.
uint32_t FormatSupportAt11(Format format);

enum class FeatureLevel : uint32_t {
    Level_9_1 = 0x9100,
    Level_9_2 = 0x9200,
    Level_9_3 = 0x9300,
    Level_10_0 = 0xa000,
    Level_10_1 = 0xa100,
    Level_11_0 = 0xb000,
    Level_11_1 = 0xb100,
};

struct BufferDesc {
    uint32_t byteWidth = 0;
    Usage usage = Usage::Default;
    uint32_t bindFlags = 0;
    uint32_t cpuAccessFlags = 0;
    uint32_t miscFlags = 0;
    uint32_t structureByteStride = 0;
};

struct SubresourceData {
    const void* sysMem = nullptr;
    uint32_t sysMemPitch = 0; // bytes per row (textures)
    uint32_t sysMemSlicePitch = 0;
};

struct Texture2DDesc {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t mipLevels = 1;
    uint32_t arraySize = 1;
    Format format = Format::Unknown;
    uint32_t sampleCount = 1;
    uint32_t sampleQuality = 0;
    Usage usage = Usage::Default;
    uint32_t bindFlags = 0;
    uint32_t cpuAccessFlags = 0;
    uint32_t miscFlags = 0;
};

// Views: the format (Unknown: the texture's own) and, for shader-resource views, the mip range.
struct ViewDesc {
    Format format = Format::Unknown;
    uint32_t mostDetailedMip = 0;
    uint32_t mipLevels = ~0u; // all
};

// A region in texels (textures) or bytes (buffers, left..right); right, bottom and back exclusive.
struct Box {
    uint32_t left = 0, top = 0, front = 0;
    uint32_t right = 0, bottom = 0, back = 1;
};

struct MappedSubresource {
    void* data = nullptr;
    uint32_t rowPitch = 0;
    uint32_t depthPitch = 0;
};

// One element of a vertex as an input layout describes it; all data per vertex in one slot.
struct InputElementDesc {
    const char* semanticName = nullptr;
    uint32_t semanticIndex = 0;
    Format format = Format::Unknown;
    uint32_t inputSlot = 0;
    uint32_t alignedByteOffset = 0;
    uint32_t inputSlotClass = 0; // 0: per-vertex data
    uint32_t instanceDataStepRate = 0;
};

// What a shader says of itself where its GLSL names do not carry Direct3D's slots (shaders of the
// data file, whose reflection tables give them): its uniform blocks as constant buffers of its stage,
// its sampler2D uniforms as texture and sampler slots and, for a vertex shader, the semantic of each
// input location (entry i: the input declared with layout(location = i)). A shader made without a
// signature binds by the suffixes of its names (gpu.h).
struct ShaderBlockBinding {
    const char* name = nullptr; // the uniform block's name
    uint32_t slot = 0;          // constant-buffer slot of the shader's stage
    uint32_t size = 0;          // bytes of the buffer bound there: the block may not need more
};
struct ShaderSamplerBinding {
    const char* name = nullptr; // the sampler2D uniform's name
    uint32_t slot = 0;          // texture and sampler slot
};
struct ShaderInputBinding {
    const char* semanticName = nullptr;
    uint32_t semanticIndex = 0;
};
struct ShaderSignature {
    const ShaderBlockBinding* blocks = nullptr;
    uint32_t blockCount = 0;
    const ShaderSamplerBinding* samplers = nullptr;
    uint32_t samplerCount = 0;
    const ShaderInputBinding* inputs = nullptr; // vertex shaders: one per input location
    uint32_t inputCount = 0;
};
inline constexpr uint32_t kMaxShaderInputs = 16; // input locations a shader may declare

struct RenderTargetBlendDesc {
    bool blendEnable = false;
    Blend srcBlend = Blend::One;
    Blend destBlend = Blend::Zero;
    BlendOp blendOp = BlendOp::Add;
    Blend srcBlendAlpha = Blend::One;
    Blend destBlendAlpha = Blend::Zero;
    BlendOp blendOpAlpha = BlendOp::Add;
    uint8_t renderTargetWriteMask = 0xF; // bit 0 red, 1 green, 2 blue, 3 alpha
};
struct BlendDesc {
    bool alphaToCoverageEnable = false;
    bool independentBlendEnable = false;
    RenderTargetBlendDesc renderTarget[8];
};

struct DepthStencilOpDesc {
    StencilOp stencilFailOp = StencilOp::Keep;
    StencilOp stencilDepthFailOp = StencilOp::Keep;
    StencilOp stencilPassOp = StencilOp::Keep;
    Comparison stencilFunc = Comparison::Always;
};
struct DepthStencilDesc {
    bool depthEnable = true;
    bool depthWriteAll = true; // depth write mask: all or zero
    Comparison depthFunc = Comparison::Less;
    bool stencilEnable = false;
    uint8_t stencilReadMask = 0xFF;
    uint8_t stencilWriteMask = 0xFF;
    DepthStencilOpDesc frontFace;
    DepthStencilOpDesc backFace;
};

struct RasterizerDesc {
    FillMode fillMode = FillMode::Solid;
    CullMode cullMode = CullMode::Back;
    bool frontCounterClockwise = false;
    int32_t depthBias = 0;
    float depthBiasClamp = 0.0f;
    float slopeScaledDepthBias = 0.0f;
    bool depthClipEnable = true;
    bool scissorEnable = false;
    bool multisampleEnable = false;
    bool antialiasedLineEnable = false;
};

struct SamplerDesc {
    uint32_t filter = kFilterMinLinear | kFilterMagLinear | kFilterMipLinear;
    TextureAddress addressU = TextureAddress::Clamp;
    TextureAddress addressV = TextureAddress::Clamp;
    TextureAddress addressW = TextureAddress::Clamp;
    float mipLODBias = 0.0f;
    uint32_t maxAnisotropy = 1;
    Comparison comparisonFunc = Comparison::Never;
    float borderColor[4] = {0, 0, 0, 0};
    float minLOD = 0.0f;
    float maxLOD = 3.402823466e+38f;
};

struct Viewport {
    float topLeftX = 0, topLeftY = 0;
    float width = 0, height = 0;
    float minDepth = 0, maxDepth = 1;
};

// Scissor rectangle; right and bottom exclusive.
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

} // namespace gpu
