// The GPU: a small contract shaped after Direct3D 11 (device, immediate context, swap chain and
// the objects the device makes), so the renderer keeps the calls, numbers and meanings it was
// written with.
//
// Backends (gpu/<name>/), chosen by CreateDevice:
//  - gl/:   OpenGL 3.3 core with clip control. Under an SDL window the context belongs to the
//           window; without one it renders offscreen through EGL's surfaceless Mesa platform.
//  - null/: draws nothing: buffers and textures are memory, clears fill memory, draws are recorded
//           (tests, and runs where no OpenGL context can be made).
//
// Meanings kept from Direct3D:
//  - Row 0 of every texture, render target, upload and read-back is the top row; viewport and
//    scissor rectangles count from the top-left; clip-space y points up and depth runs 0..1. Only
//    the copy into a window's own framebuffer (SwapChain::Present) turns the rows over.
//  - Matrices in constant buffers are uploaded as they are; the GL shaders multiply matrix * vector,
//    which reads a row-major matrix applied to a row vector.
//  - A shader's "bytecode" is its GLSL 330 source text. The GL backend binds: each vertex input
//    named <SEMANTIC><index> (POSITION0, TEXCOORD1) to the input-layout element of that semantic
//    and index; each uniform block whose name ends in _vs<n> or _ps<n> to constant-buffer slot n of
//    that stage; each sampler2D uniform whose name ends in _t<n> to texture and sampler slot n.
//    A shader made with a ShaderSignature (gpu_types.h) binds the names the signature lists to its
//    slots instead, and its inputs by location.
//  - Set calls only record; Draw applies what changed. Map with WriteDiscard gives fresh storage
//    (what the GPU still reads keeps the old), WriteNoOverwrite promises not to touch what earlier
//    draws read.
//
// Multisampled textures (sampleCount above 1) are render targets or depth buffers only: drawn into,
// cleared and resolved into a single-sampled texture (ResolveSubresource); a shader-resource view of
// one samples nothing.
//
// Ownership: the device owns nothing it handed out; each object is released once (Release deletes
// it), views before the texture they view, everything before the device. Releasing an object that
// is still bound unbinds it. Every call belongs to the thread that created the device.
#pragma once

#include "platform/gpu/gpu_types.h"

#include <string>

class PlatformWindow;

namespace gpu {

class Device;

// Everything a device makes.
class DeviceChild {
public:
    DeviceChild(const DeviceChild&) = delete;
    DeviceChild& operator=(const DeviceChild&) = delete;
    // Unbinds the object wherever it is bound and deletes it.
    void Release();
    Device* GetDevice() const { return device_; }

protected:
    explicit DeviceChild(Device* device) : device_(device) {}
    virtual ~DeviceChild() = default;

private:
    Device* device_;
};

template <typename T>
void SafeRelease(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

enum class ResourceKind : uint8_t { Buffer, Texture2D };

class Resource : public DeviceChild {
public:
    ResourceKind Kind() const { return kind_; }

protected:
    Resource(Device* device, ResourceKind kind) : DeviceChild(device), kind_(kind) {}

private:
    ResourceKind kind_;
};

class Buffer : public Resource {
public:
    const BufferDesc& Desc() const { return desc_; }

protected:
    Buffer(Device* device, const BufferDesc& desc) : Resource(device, ResourceKind::Buffer), desc_(desc) {}
    BufferDesc desc_;
};

class Texture2D : public Resource {
public:
    const Texture2DDesc& Desc() const { return desc_; }

protected:
    Texture2D(Device* device, const Texture2DDesc& desc)
        : Resource(device, ResourceKind::Texture2D), desc_(desc) {}
    Texture2DDesc desc_;
};

// A view of one texture; it does not keep the texture alive.
class View : public DeviceChild {
public:
    Texture2D* GetTexture() const { return texture_; }
    const ViewDesc& Desc() const { return desc_; }

protected:
    View(Device* device, Texture2D* texture, const ViewDesc& desc)
        : DeviceChild(device), texture_(texture), desc_(desc) {}
    Texture2D* texture_;
    ViewDesc desc_;
};
class ShaderResourceView : public View {
protected:
    using View::View;
};
class RenderTargetView : public View {
protected:
    using View::View;
};
class DepthStencilView : public View {
protected:
    using View::View;
};

class InputLayout : public DeviceChild {
protected:
    using DeviceChild::DeviceChild;
};
class VertexShader : public DeviceChild {
protected:
    using DeviceChild::DeviceChild;
};
class PixelShader : public DeviceChild {
protected:
    using DeviceChild::DeviceChild;
};

template <typename Desc>
class StateObject : public DeviceChild {
public:
    const Desc& GetDesc() const { return desc_; }

protected:
    StateObject(Device* device, const Desc& desc) : DeviceChild(device), desc_(desc) {}
    Desc desc_;
};
class BlendState : public StateObject<BlendDesc> {
protected:
    using StateObject::StateObject;
};
class DepthStencilState : public StateObject<DepthStencilDesc> {
protected:
    using StateObject::StateObject;
};
class RasterizerState : public StateObject<RasterizerDesc> {
protected:
    using StateObject::StateObject;
};
class SamplerState : public StateObject<SamplerDesc> {
protected:
    using StateObject::StateObject;
};

// The display output a window's swap chain is shown on, as far as frame pacing uses it (DXGI's
// IDXGIOutput). This stand-in has no vertical-blank interrupt: its vertical blanks are the ticks
// of a clock at the display mode's refresh rate.
class Output {
public:
    explicit Output(float refreshRate);
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    virtual ~Output() = default;
    // Blocks until the next vertical blank (the next period boundary of the clock) -> kOk.
    virtual HRESULT WaitForVBlank();
    // The first vertical blank at or after a performance-counter value (platform/clock.h).
    int64_t VBlankAtOrAfter(int64_t counter) const;
    float RefreshRate() const { return rate_; }

private:
    float rate_;
    int64_t periodTicks_; // performance-counter ticks per refresh
};

// DXGI's frame statistics: the presents made and the performance-counter time of the vertical
// blank that showed the latest one.
struct FrameStatistics {
    uint32_t presentCount = 0;
    int64_t syncQPCTime = 0;
};

// The buffers shown in a window. Present shows buffer 0 (turning its rows over for the window's
// framebuffer); without a window of the device's own it only records the present.
class SwapChain : public DeviceChild {
public:
    // Buffer 0: a render-target texture of the swap chain's size, owned by the swap chain.
    virtual Texture2D* GetBuffer() = 0;
    virtual HRESULT ResizeBuffers(uint32_t width, uint32_t height) = 0;
    // syncInterval 0: no wait for the vertical blank; flags kPresent*. The result: kOk,
    // kStatusOccluded, kWasStillDrawing, kInvalidCall, kDeviceRemoved or kDeviceReset.
    HRESULT Present(uint32_t syncInterval, uint32_t flags);
    // A window's swap chain may tear and waits for its display's vertical blank; an offscreen one
    // does neither.
    virtual bool HasWindow() const = 0;

    struct PresentRecord {
        uint32_t syncInterval = 0, flags = 0;
        HRESULT result = kOk;
    };
    // The last present asked for, and how many were asked for.
    const PresentRecord& LastPresent() const { return last_; }
    uint64_t PresentCount() const { return presents_; }
    // The output the swap chain is shown on (owned by the swap chain) -> kFail with null where
    // there is none: offscreen and on the null device.
    virtual HRESULT GetContainingOutput(Output** out) {
        *out = nullptr;
        return kFail;
    }
    // The statistics of the presents so far: their count and the vertical blank at or after the
    // latest -> kFail without an output.
    HRESULT GetFrameStatistics(FrameStatistics* out);
    // Test hook: the next `count` presents give `hr` without showing anything.
    void InjectPresentResult(HRESULT hr, int count = 1);

protected:
    using DeviceChild::DeviceChild;
    virtual HRESULT DoPresent(uint32_t syncInterval, uint32_t flags) = 0;

private:
    PresentRecord last_;
    uint64_t presents_ = 0;
    int64_t lastPresentCounter_ = 0; // performance counter when the latest present was asked for
    HRESULT injected_ = kOk;
    int injectedCount_ = 0;
};

// Counts since the device was made (tests read differences).
struct DeviceStats {
    uint64_t draws = 0;
    uint64_t verticesDrawn = 0;
    uint64_t bufferCreations = 0;
    uint64_t textureCreations = 0;
    uint64_t mapsDiscard = 0;     // WriteDiscard maps
    uint64_t mapsNoOverwrite = 0; // WriteNoOverwrite maps
    uint64_t textureBinds = 0;    // shader-resource slots that changed
    uint64_t shaderBinds = 0;     // vertex or pixel shader changes
    uint64_t layoutBinds = 0;     // input-layout changes
    uint64_t stateBinds = 0;      // blend, depth-stencil, rasterizer or sampler changes
    uint64_t constantUploads = 0; // UpdateSubresource of constant buffers
    uint64_t clears = 0;
    uint64_t presents = 0;
};

inline constexpr uint32_t kVertexBufferSlots = 1;
inline constexpr uint32_t kConstantBufferSlots = 14;
inline constexpr uint32_t kResourceSlots = 16;
inline constexpr uint32_t kSamplerSlots = 16;
inline constexpr uint32_t kRenderTargetSlots = 4;

// What the Set calls recorded; Draw reads it. Dirty bits say what changed since the last draw.
struct PipelineState {
    enum Dirty : uint32_t {
        kDirtyVertexBuffers = 1u << 0,
        kDirtyTopology = 1u << 1,
        kDirtyLayout = 1u << 2,
        kDirtyShaders = 1u << 3,
        kDirtyVsConstants = 1u << 4,
        kDirtyPsConstants = 1u << 5,
        kDirtyResources = 1u << 6,
        kDirtySamplers = 1u << 7,
        kDirtyBlend = 1u << 8,
        kDirtyDepthStencil = 1u << 9,
        kDirtyRasterizer = 1u << 10,
        kDirtyViewport = 1u << 11,
        kDirtyScissor = 1u << 12,
        kDirtyTargets = 1u << 13,
        kDirtyAll = (1u << 14) - 1,
    };
    Buffer* vertexBuffers[kVertexBufferSlots] = {};
    uint32_t strides[kVertexBufferSlots] = {};
    uint32_t offsets[kVertexBufferSlots] = {};
    Topology topology = Topology::Undefined;
    InputLayout* inputLayout = nullptr;
    VertexShader* vertexShader = nullptr;
    PixelShader* pixelShader = nullptr;
    Buffer* vsConstants[kConstantBufferSlots] = {};
    Buffer* psConstants[kConstantBufferSlots] = {};
    ShaderResourceView* psResources[kResourceSlots] = {};
    SamplerState* psSamplers[kSamplerSlots] = {};
    BlendState* blendState = nullptr; // null: blending off, all channels written
    float blendFactor[4] = {1, 1, 1, 1};
    uint32_t sampleMask = 0xFFFFFFFF;
    DepthStencilState* depthStencilState = nullptr; // null: depth test less, write on, no stencil
    uint32_t stencilRef = 0;
    RasterizerState* rasterizerState = nullptr; // null: solid, cull back, no scissor
    Viewport viewport;
    Rect scissor;
    RenderTargetView* renderTargets[kRenderTargetSlots] = {};
    DepthStencilView* depthStencil = nullptr;
    uint32_t dirty = kDirtyAll;
};

// The immediate context. The Set calls record into the pipeline state (counting binds that change
// something); the backend reads it when it draws.
class Context {
public:
    virtual ~Context() = default;

    void IASetVertexBuffers(uint32_t startSlot, uint32_t count, Buffer* const* buffers,
                            const uint32_t* strides, const uint32_t* offsets);
    void IASetPrimitiveTopology(Topology topology);
    void IASetInputLayout(InputLayout* layout);
    void VSSetShader(VertexShader* shader);
    void PSSetShader(PixelShader* shader);
    void VSSetConstantBuffers(uint32_t startSlot, uint32_t count, Buffer* const* buffers);
    void PSSetConstantBuffers(uint32_t startSlot, uint32_t count, Buffer* const* buffers);
    void PSSetShaderResources(uint32_t startSlot, uint32_t count, ShaderResourceView* const* views);
    void PSSetSamplers(uint32_t startSlot, uint32_t count, SamplerState* const* samplers);
    void OMSetBlendState(BlendState* state, const float blendFactor[4], uint32_t sampleMask);
    void OMSetDepthStencilState(DepthStencilState* state, uint32_t stencilRef);
    void RSSetState(RasterizerState* state);
    void RSSetViewports(uint32_t count, const Viewport* viewports);
    void RSSetScissorRects(uint32_t count, const Rect* rects);
    void OMSetRenderTargets(uint32_t count, RenderTargetView* const* views, DepthStencilView* depthStencil);
    const PipelineState& State() const { return state_; }

    // Buffers: WriteDiscard and WriteNoOverwrite on dynamic buffers, Read on staging ones.
    // Textures: Read, Write or ReadWrite on staging ones. Subresource: the mip level.
    virtual HRESULT Map(Resource* resource, uint32_t subresource, MapKind kind, uint32_t flags,
                        MappedSubresource* out) = 0;
    virtual void Unmap(Resource* resource, uint32_t subresource) = 0;
    // Copies into a default-usage resource; box null: the whole subresource (buffers: bytes
    // left..right). rowPitch: bytes per source row.
    virtual void UpdateSubresource(Resource* resource, uint32_t subresource, const Box* box, const void* data,
                                   uint32_t rowPitch, uint32_t depthPitch) = 0;
    virtual void CopyResource(Resource* destination, Resource* source) = 0;
    // Copies box (null: all) of the source's level to (x, y) of the destination's level; both of
    // one format.
    virtual void CopySubresourceRegion(Resource* destination, uint32_t destinationSubresource, uint32_t x,
                                       uint32_t y, uint32_t z, Resource* source, uint32_t sourceSubresource,
                                       const Box* box) = 0;
    // Resolves a multisampled texture into a single-sampled one of the same size and format.
    virtual void ResolveSubresource(Resource* destination, uint32_t destinationSubresource, Resource* source,
                                    uint32_t sourceSubresource, Format format) = 0;
    // Clears ignore the viewport, scissor, blend and write masks.
    virtual void ClearRenderTargetView(RenderTargetView* view, const float rgba[4]) = 0;
    virtual void ClearDepthStencilView(DepthStencilView* view, uint32_t clearFlags, float depth,
                                       uint8_t stencil) = 0;
    void Draw(uint32_t vertexCount, uint32_t startVertex);
    // Hands the recorded commands to the GPU.
    virtual void Flush() = 0;
    // Waits until the GPU has done everything handed to it.
    virtual void Finish() = 0;

    // The device forgets a released object: every slot that holds it becomes empty.
    void Forget(const DeviceChild* object);

protected:
    explicit Context(DeviceStats* stats) : stats_(stats) {}
    virtual void DoDraw(uint32_t vertexCount, uint32_t startVertex) = 0;
    PipelineState state_;
    DeviceStats* stats_;
};

enum class Backend : uint8_t { Auto, GL, Null };

struct DeviceParams {
    // The window whose framebuffer swap chains present to: with an SDL window the GL context is
    // made for it; with none (or a window without a native surface) GL renders offscreen.
    PlatformWindow* window = nullptr;
    // Auto: SKARROW_GPU=gl or =null when set, else GL, falling back to null when no context can
    // be made.
    Backend backend = Backend::Auto;
};

class Device {
public:
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    virtual ~Device() = default;

    virtual const char* BackendName() const = 0; // "gl" or "null"
    // A text for the debug console: the renderer and version behind the device.
    virtual std::string Description() const = 0;
    FeatureLevel GetFeatureLevel() const { return featureLevel_; }
    virtual Context* GetImmediateContext() = 0;

    HRESULT CreateBuffer(const BufferDesc& desc, const SubresourceData* initial, Buffer** out);
    // initial: one entry per mip level, or null.
    HRESULT CreateTexture2D(const Texture2DDesc& desc, const SubresourceData* initial, Texture2D** out);
    HRESULT CreateShaderResourceView(Texture2D* texture, const ViewDesc* desc, ShaderResourceView** out);
    HRESULT CreateRenderTargetView(Texture2D* texture, const ViewDesc* desc, RenderTargetView** out);
    HRESULT CreateDepthStencilView(Texture2D* texture, const ViewDesc* desc, DepthStencilView** out);
    // Fails (kInvalidArg) when an input the vertex shader declares has no element.
    HRESULT CreateInputLayout(const InputElementDesc* elements, uint32_t count, const void* shaderBytecode,
                              size_t bytecodeLength, InputLayout** out);
    // The same against a vertex shader made with a signature: element (semantic, index) feeds the
    // input location whose signature entry names it; every location must be fed.
    HRESULT CreateInputLayout(const InputElementDesc* elements, uint32_t count, VertexShader* shader,
                              InputLayout** out);
    HRESULT CreateVertexShader(const void* bytecode, size_t length, VertexShader** out) {
        return CreateVertexShader(bytecode, length, nullptr, out);
    }
    HRESULT CreatePixelShader(const void* bytecode, size_t length, PixelShader** out) {
        return CreatePixelShader(bytecode, length, nullptr, out);
    }
    // signature: null, or how the shader's names meet the slots (copied; gpu_types.h).
    HRESULT CreateVertexShader(const void* bytecode, size_t length, const ShaderSignature* signature,
                               VertexShader** out);
    HRESULT CreatePixelShader(const void* bytecode, size_t length, const ShaderSignature* signature,
                              PixelShader** out);
    // Links a pair as it will draw -> kInvalidArg when the stages do not link together (their
    // interfaces disagree, or a block needs more than the signature's buffer size gives).
    HRESULT LinkShaders(VertexShader* vertexShader, PixelShader* pixelShader);
    HRESULT CreateBlendState(const BlendDesc& desc, BlendState** out);
    HRESULT CreateDepthStencilState(const DepthStencilDesc& desc, DepthStencilState** out);
    HRESULT CreateRasterizerState(const RasterizerDesc& desc, RasterizerState** out);
    HRESULT CreateSamplerState(const SamplerDesc& desc, SamplerState** out);
    HRESULT CreateSwapChain(PlatformWindow* window, uint32_t width, uint32_t height, SwapChain** out);
    // Quality levels for a sample count and format: 0 when unsupported.
    virtual HRESULT CheckMultisampleQualityLevels(Format format, uint32_t sampleCount, uint32_t* levels) = 0;
    // The kFormatSupport* bits of a format on this device.
    virtual HRESULT CheckFormatSupport(Format format, uint32_t* support) = 0;
    // The largest texture side this device makes.
    virtual uint32_t MaxTextureSize() const { return 16384; }
    // kOk while the device works; else why it stopped.
    virtual HRESULT GetDeviceRemovedReason() = 0;

    const DeviceStats& Stats() const { return stats_; }

    // Test hook: the next `count` Create calls fail with `hr` and make nothing.
    void InjectCreateFailure(HRESULT hr, int count = 1);
    // Test hook: the device reports another feature level from now on (what it makes is unchanged).
    void OverrideFeatureLevel(FeatureLevel level) { featureLevel_ = level; }

    // Called by DeviceChild::Release before the object is deleted.
    void OnRelease(DeviceChild* object);

protected:
    Device() = default;
    virtual HRESULT DoCreateBuffer(const BufferDesc& desc, const SubresourceData* initial, Buffer** out) = 0;
    virtual HRESULT DoCreateTexture2D(const Texture2DDesc& desc, const SubresourceData* initial,
                                      Texture2D** out) = 0;
    virtual HRESULT DoCreateShaderResourceView(Texture2D* texture, const ViewDesc& desc,
                                               ShaderResourceView** out) = 0;
    virtual HRESULT DoCreateRenderTargetView(Texture2D* texture, const ViewDesc& desc,
                                             RenderTargetView** out) = 0;
    virtual HRESULT DoCreateDepthStencilView(Texture2D* texture, const ViewDesc& desc,
                                             DepthStencilView** out) = 0;
    virtual HRESULT DoCreateInputLayout(const InputElementDesc* elements, uint32_t count,
                                        const void* bytecode, size_t length, InputLayout** out) = 0;
    virtual HRESULT DoCreateInputLayoutFor(const InputElementDesc* elements, uint32_t count,
                                           VertexShader* shader, InputLayout** out) = 0;
    virtual HRESULT DoCreateVertexShader(const void* bytecode, size_t length,
                                         const ShaderSignature* signature, VertexShader** out) = 0;
    virtual HRESULT DoCreatePixelShader(const void* bytecode, size_t length, const ShaderSignature* signature,
                                        PixelShader** out) = 0;
    virtual HRESULT DoLinkShaders(VertexShader* vertexShader, PixelShader* pixelShader) = 0;
    virtual HRESULT DoCreateBlendState(const BlendDesc& desc, BlendState** out) = 0;
    virtual HRESULT DoCreateDepthStencilState(const DepthStencilDesc& desc, DepthStencilState** out) = 0;
    virtual HRESULT DoCreateRasterizerState(const RasterizerDesc& desc, RasterizerState** out) = 0;
    virtual HRESULT DoCreateSamplerState(const SamplerDesc& desc, SamplerState** out) = 0;
    virtual HRESULT DoCreateSwapChain(PlatformWindow* window, uint32_t width, uint32_t height,
                                      SwapChain** out) = 0;
    // The backend forgets the object in its own caches (the context's slots are already cleared).
    virtual void DoForget(DeviceChild* object) {}

    DeviceStats stats_;
    FeatureLevel featureLevel_ = FeatureLevel::Level_11_0;

private:
    bool TakeInjectedFailure(HRESULT* hr);
    HRESULT injectedFailure_ = kOk;
    int injectedCount_ = 0;
};

// Makes a device -> kOk and *out, or a failure with the reason in *why.
HRESULT CreateDevice(const DeviceParams& params, Device** out, std::string* why);
// Releases a device made by CreateDevice (after everything it made).
void DestroyDevice(Device* device);

} // namespace gpu
