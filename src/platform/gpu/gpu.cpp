#include "platform/gpu/gpu.h"

#include "platform/clock.h"
#include "platform/gpu/gpu_backends.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace gpu {

uint32_t FormatBytes(Format format) {
    switch (format) {
    case Format::R32G32B32A32_Float:
        return 16;
    case Format::R32G32B32_Float:
        return 12;
    case Format::R16G16B16A16_Float:
        return 8;
    case Format::R32G32_Float:
        return 8;
    case Format::R8G8B8A8_UNorm:
    case Format::R8G8B8A8_UInt:
    case Format::R32_Float:
    case Format::R24G8_Typeless:
    case Format::D24_UNorm_S8_UInt:
    case Format::R24_UNorm_X8_Typeless:
        return 4;
    case Format::R8G8_UNorm:
    case Format::R16_Float:
    case Format::B4G4R4A4_UNorm:
        return 2;
    case Format::R8_UNorm:
        return 1;
    case Format::BC1_UNorm:
        return 8;
    case Format::BC2_UNorm:
    case Format::BC3_UNorm:
    case Format::BC7_UNorm:
        return 16;
    case Format::Unknown:
        return 0;
    }
    return 0;
}

bool FormatIsBlockCompressed(Format format) {
    return format == Format::BC1_UNorm || format == Format::BC2_UNorm || format == Format::BC3_UNorm ||
           format == Format::BC7_UNorm;
}

uint32_t FormatSupportAt11(Format format) {
    constexpr uint32_t kColour = kFormatSupportTexture2D | kFormatSupportShaderSample | kFormatSupportMip |
                                 kFormatSupportRenderTarget | kFormatSupportBlendable |
                                 kFormatSupportMultisampleResolve | kFormatSupportMultisampleRenderTarget;
    switch (format) {
    case Format::R8G8B8A8_UNorm:
    case Format::R16G16B16A16_Float:
    case Format::R32G32B32A32_Float:
    case Format::R32_Float:
    case Format::R16_Float:
    case Format::R8_UNorm:
    case Format::R8G8_UNorm:
    case Format::B4G4R4A4_UNorm:
        return kColour;
    case Format::R8G8B8A8_UInt:
        return kFormatSupportTexture2D | kFormatSupportRenderTarget | kFormatSupportMultisampleRenderTarget;
    case Format::R24G8_Typeless:
        return kFormatSupportTexture2D | kFormatSupportMip;
    case Format::D24_UNorm_S8_UInt:
        return kFormatSupportTexture2D | kFormatSupportDepthStencil | kFormatSupportMultisampleRenderTarget;
    case Format::R24_UNorm_X8_Typeless:
        return kFormatSupportTexture2D | kFormatSupportShaderSample | kFormatSupportMip;
    case Format::BC1_UNorm:
    case Format::BC2_UNorm:
    case Format::BC3_UNorm:
    case Format::BC7_UNorm:
        return kFormatSupportTexture2D | kFormatSupportShaderSample | kFormatSupportMip;
    default:
        return 0;
    }
}

Output::Output(float refreshRate) : rate_(refreshRate > 0 ? refreshRate : 60.0f) {
    const int64_t frequency = platform::Clock_Frequency() > 0 ? platform::Clock_Frequency() : 1000000;
    periodTicks_ = std::max<int64_t>(1, static_cast<int64_t>(static_cast<double>(frequency) / rate_));
}

int64_t Output::VBlankAtOrAfter(int64_t counter) const {
    const int64_t whole = counter / periodTicks_;
    return (counter % periodTicks_ == 0 ? whole : whole + 1) * periodTicks_;
}

HRESULT Output::WaitForVBlank() {
    const int64_t now = platform::Clock_Counter();
    const int64_t next = (now / periodTicks_ + 1) * periodTicks_;
    const int64_t frequency = platform::Clock_Frequency() > 0 ? platform::Clock_Frequency() : 1000000;
    // Whole microseconds, rounded up so the wait never ends before the boundary.
    platform::Clock_Wait(((next - now) * 1000000 + frequency - 1) / frequency);
    return kOk;
}

HRESULT SwapChain::GetFrameStatistics(FrameStatistics* out) {
    Output* output = nullptr;
    if (GetContainingOutput(&output) != kOk || !output) return kFail;
    out->presentCount = static_cast<uint32_t>(presents_);
    out->syncQPCTime = presents_ ? output->VBlankAtOrAfter(lastPresentCounter_) : 0;
    return kOk;
}

HRESULT SwapChain::Present(uint32_t syncInterval, uint32_t flags) {
    ++presents_;
    lastPresentCounter_ = platform::Clock_Counter();
    last_ = {syncInterval, flags, kOk};
    if (injectedCount_ > 0) {
        --injectedCount_;
        last_.result = injected_;
    } else {
        last_.result = DoPresent(syncInterval, flags);
    }
    return last_.result;
}

void SwapChain::InjectPresentResult(HRESULT hr, int count) {
    injected_ = hr;
    injectedCount_ = count;
}

void DeviceChild::Release() {
    device_->OnRelease(this);
    delete this;
}

// ---- Context: recording ----

namespace {

template <typename T>
bool Assign(T& slot, T value) {
    if (slot == value) return false;
    slot = value;
    return true;
}

} // namespace

void Context::IASetVertexBuffers(uint32_t startSlot, uint32_t count, Buffer* const* buffers,
                                 const uint32_t* strides, const uint32_t* offsets) {
    for (uint32_t i = 0; i < count && startSlot + i < kVertexBufferSlots; ++i) {
        const uint32_t s = startSlot + i;
        bool changed = Assign(state_.vertexBuffers[s], buffers ? buffers[i] : nullptr);
        changed |= Assign(state_.strides[s], strides ? strides[i] : 0u);
        changed |= Assign(state_.offsets[s], offsets ? offsets[i] : 0u);
        if (changed) state_.dirty |= PipelineState::kDirtyVertexBuffers;
    }
}

void Context::IASetPrimitiveTopology(Topology topology) {
    if (Assign(state_.topology, topology)) state_.dirty |= PipelineState::kDirtyTopology;
}

void Context::IASetInputLayout(InputLayout* layout) {
    if (!Assign(state_.inputLayout, layout)) return;
    state_.dirty |= PipelineState::kDirtyLayout;
    ++stats_->layoutBinds;
}

void Context::VSSetShader(VertexShader* shader) {
    if (!Assign(state_.vertexShader, shader)) return;
    state_.dirty |= PipelineState::kDirtyShaders;
    ++stats_->shaderBinds;
}

void Context::PSSetShader(PixelShader* shader) {
    if (!Assign(state_.pixelShader, shader)) return;
    state_.dirty |= PipelineState::kDirtyShaders;
    ++stats_->shaderBinds;
}

void Context::VSSetConstantBuffers(uint32_t startSlot, uint32_t count, Buffer* const* buffers) {
    for (uint32_t i = 0; i < count && startSlot + i < kConstantBufferSlots; ++i) {
        if (Assign(state_.vsConstants[startSlot + i], buffers[i]))
            state_.dirty |= PipelineState::kDirtyVsConstants;
    }
}

void Context::PSSetConstantBuffers(uint32_t startSlot, uint32_t count, Buffer* const* buffers) {
    for (uint32_t i = 0; i < count && startSlot + i < kConstantBufferSlots; ++i) {
        if (Assign(state_.psConstants[startSlot + i], buffers[i]))
            state_.dirty |= PipelineState::kDirtyPsConstants;
    }
}

void Context::PSSetShaderResources(uint32_t startSlot, uint32_t count, ShaderResourceView* const* views) {
    for (uint32_t i = 0; i < count && startSlot + i < kResourceSlots; ++i) {
        if (!Assign(state_.psResources[startSlot + i], views[i])) continue;
        state_.dirty |= PipelineState::kDirtyResources;
        ++stats_->textureBinds;
    }
}

void Context::PSSetSamplers(uint32_t startSlot, uint32_t count, SamplerState* const* samplers) {
    for (uint32_t i = 0; i < count && startSlot + i < kSamplerSlots; ++i) {
        if (!Assign(state_.psSamplers[startSlot + i], samplers[i])) continue;
        state_.dirty |= PipelineState::kDirtySamplers;
        ++stats_->stateBinds;
    }
}

void Context::OMSetBlendState(BlendState* state, const float blendFactor[4], uint32_t sampleMask) {
    static const float kOnes[4] = {1, 1, 1, 1};
    const float* factor = blendFactor ? blendFactor : kOnes;
    bool changed = Assign(state_.blendState, state);
    if (memcmp(state_.blendFactor, factor, sizeof state_.blendFactor) != 0) {
        memcpy(state_.blendFactor, factor, sizeof state_.blendFactor);
        changed = true;
    }
    changed |= Assign(state_.sampleMask, sampleMask);
    if (!changed) return;
    state_.dirty |= PipelineState::kDirtyBlend;
    ++stats_->stateBinds;
}

void Context::OMSetDepthStencilState(DepthStencilState* state, uint32_t stencilRef) {
    bool changed = Assign(state_.depthStencilState, state);
    changed |= Assign(state_.stencilRef, stencilRef);
    if (!changed) return;
    state_.dirty |= PipelineState::kDirtyDepthStencil;
    ++stats_->stateBinds;
}

void Context::RSSetState(RasterizerState* state) {
    if (!Assign(state_.rasterizerState, state)) return;
    state_.dirty |= PipelineState::kDirtyRasterizer;
    ++stats_->stateBinds;
}

void Context::RSSetViewports(uint32_t count, const Viewport* viewports) {
    if (count == 0) return;
    if (memcmp(&state_.viewport, viewports, sizeof(Viewport)) == 0) return;
    state_.viewport = viewports[0];
    state_.dirty |= PipelineState::kDirtyViewport;
}

void Context::RSSetScissorRects(uint32_t count, const Rect* rects) {
    if (count == 0) return;
    if (memcmp(&state_.scissor, rects, sizeof(Rect)) == 0) return;
    state_.scissor = rects[0];
    state_.dirty |= PipelineState::kDirtyScissor;
}

void Context::OMSetRenderTargets(uint32_t count, RenderTargetView* const* views,
                                 DepthStencilView* depthStencil) {
    bool changed = false;
    for (uint32_t i = 0; i < kRenderTargetSlots; ++i) {
        changed |= Assign(state_.renderTargets[i], i < count && views ? views[i] : nullptr);
    }
    changed |= Assign(state_.depthStencil, depthStencil);
    if (changed) state_.dirty |= PipelineState::kDirtyTargets;
}

void Context::Draw(uint32_t vertexCount, uint32_t startVertex) {
    ++stats_->draws;
    stats_->verticesDrawn += vertexCount;
    DoDraw(vertexCount, startVertex);
}

void Context::Forget(const DeviceChild* object) {
    auto clear = [&](auto& slot, uint32_t dirty) {
        if (static_cast<const DeviceChild*>(slot) != object) return;
        slot = nullptr;
        state_.dirty |= dirty;
    };
    for (auto& b : state_.vertexBuffers) clear(b, PipelineState::kDirtyVertexBuffers);
    clear(state_.inputLayout, PipelineState::kDirtyLayout);
    clear(state_.vertexShader, PipelineState::kDirtyShaders);
    clear(state_.pixelShader, PipelineState::kDirtyShaders);
    for (auto& b : state_.vsConstants) clear(b, PipelineState::kDirtyVsConstants);
    for (auto& b : state_.psConstants) clear(b, PipelineState::kDirtyPsConstants);
    for (auto& v : state_.psResources) clear(v, PipelineState::kDirtyResources);
    for (auto& s : state_.psSamplers) clear(s, PipelineState::kDirtySamplers);
    clear(state_.blendState, PipelineState::kDirtyBlend);
    clear(state_.depthStencilState, PipelineState::kDirtyDepthStencil);
    clear(state_.rasterizerState, PipelineState::kDirtyRasterizer);
    for (auto& v : state_.renderTargets) clear(v, PipelineState::kDirtyTargets);
    clear(state_.depthStencil, PipelineState::kDirtyTargets);
}

// ---- Device: creation with the test hook and counts ----

void Device::InjectCreateFailure(HRESULT hr, int count) {
    injectedFailure_ = hr;
    injectedCount_ = count;
}

bool Device::TakeInjectedFailure(HRESULT* hr) {
    if (injectedCount_ <= 0) return false;
    --injectedCount_;
    *hr = injectedFailure_;
    return true;
}

void Device::OnRelease(DeviceChild* object) {
    GetImmediateContext()->Forget(object);
    DoForget(object);
}

#define GPU_CREATE(call)                                                                                     \
    do {                                                                                                     \
        *out = nullptr;                                                                                      \
        HRESULT injected;                                                                                    \
        if (TakeInjectedFailure(&injected)) return injected;                                                 \
        return call;                                                                                         \
    } while (0)

HRESULT Device::CreateBuffer(const BufferDesc& desc, const SubresourceData* initial, Buffer** out) {
    *out = nullptr;
    HRESULT hr;
    if (TakeInjectedFailure(&hr)) return hr;
    if (desc.byteWidth == 0) return kInvalidArg;
    hr = DoCreateBuffer(desc, initial, out);
    if (!Failed(hr)) ++stats_.bufferCreations;
    return hr;
}

HRESULT Device::CreateTexture2D(const Texture2DDesc& desc, const SubresourceData* initial, Texture2D** out) {
    *out = nullptr;
    HRESULT hr;
    if (TakeInjectedFailure(&hr)) return hr;
    if (desc.width == 0 || desc.height == 0 || desc.mipLevels == 0 || desc.arraySize != 1 ||
        FormatBytes(desc.format) == 0 || desc.sampleCount == 0) {
        return kInvalidArg;
    }
    // Multisampled textures are drawn into and resolved, never mapped, uploaded or mipmapped.
    if (desc.sampleCount > 1 &&
        (desc.usage != Usage::Default || desc.mipLevels != 1 || FormatIsBlockCompressed(desc.format))) {
        return kInvalidArg;
    }
    hr = DoCreateTexture2D(desc, initial, out);
    if (!Failed(hr)) ++stats_.textureCreations;
    return hr;
}

HRESULT Device::CreateShaderResourceView(Texture2D* texture, const ViewDesc* desc, ShaderResourceView** out) {
    if (!texture || !(texture->Desc().bindFlags & kBindShaderResource)) {
        *out = nullptr;
        return kInvalidArg;
    }
    GPU_CREATE(DoCreateShaderResourceView(texture, desc ? *desc : ViewDesc{}, out));
}

HRESULT Device::CreateRenderTargetView(Texture2D* texture, const ViewDesc* desc, RenderTargetView** out) {
    if (!texture || !(texture->Desc().bindFlags & kBindRenderTarget)) {
        *out = nullptr;
        return kInvalidArg;
    }
    GPU_CREATE(DoCreateRenderTargetView(texture, desc ? *desc : ViewDesc{}, out));
}

HRESULT Device::CreateDepthStencilView(Texture2D* texture, const ViewDesc* desc, DepthStencilView** out) {
    if (!texture || !(texture->Desc().bindFlags & kBindDepthStencil)) {
        *out = nullptr;
        return kInvalidArg;
    }
    GPU_CREATE(DoCreateDepthStencilView(texture, desc ? *desc : ViewDesc{}, out));
}

HRESULT Device::CreateInputLayout(const InputElementDesc* elements, uint32_t count,
                                  const void* shaderBytecode, size_t bytecodeLength, InputLayout** out) {
    if (!shaderBytecode || bytecodeLength == 0 || (count && !elements)) {
        *out = nullptr;
        return kInvalidArg;
    }
    GPU_CREATE(DoCreateInputLayout(elements, count, shaderBytecode, bytecodeLength, out));
}

HRESULT Device::CreateInputLayout(const InputElementDesc* elements, uint32_t count, VertexShader* shader,
                                  InputLayout** out) {
    if (!shader || (count && !elements)) {
        *out = nullptr;
        return kInvalidArg;
    }
    GPU_CREATE(DoCreateInputLayoutFor(elements, count, shader, out));
}

namespace {

// Every name a signature lists is present, and a vertex shader declares no more inputs than a
// device takes.
bool SignatureValid(const ShaderSignature* s) {
    if (!s) return true;
    if ((s->blockCount && !s->blocks) || (s->samplerCount && !s->samplers) || (s->inputCount && !s->inputs))
        return false;
    if (s->inputCount > kMaxShaderInputs) return false;
    for (uint32_t i = 0; i < s->blockCount; ++i) {
        if (!s->blocks[i].name) return false;
    }
    for (uint32_t i = 0; i < s->samplerCount; ++i) {
        if (!s->samplers[i].name) return false;
    }
    for (uint32_t i = 0; i < s->inputCount; ++i) {
        if (!s->inputs[i].semanticName) return false;
    }
    return true;
}

} // namespace

HRESULT Device::CreateVertexShader(const void* bytecode, size_t length, const ShaderSignature* signature,
                                   VertexShader** out) {
    if (!bytecode || length == 0 || !SignatureValid(signature)) {
        *out = nullptr;
        return kInvalidArg;
    }
    GPU_CREATE(DoCreateVertexShader(bytecode, length, signature, out));
}

HRESULT Device::CreatePixelShader(const void* bytecode, size_t length, const ShaderSignature* signature,
                                  PixelShader** out) {
    if (!bytecode || length == 0 || !SignatureValid(signature)) {
        *out = nullptr;
        return kInvalidArg;
    }
    GPU_CREATE(DoCreatePixelShader(bytecode, length, signature, out));
}

HRESULT Device::LinkShaders(VertexShader* vertexShader, PixelShader* pixelShader) {
    if (!vertexShader || !pixelShader) return kInvalidArg;
    return DoLinkShaders(vertexShader, pixelShader);
}

HRESULT Device::CreateBlendState(const BlendDesc& desc, BlendState** out) {
    GPU_CREATE(DoCreateBlendState(desc, out));
}

HRESULT Device::CreateDepthStencilState(const DepthStencilDesc& desc, DepthStencilState** out) {
    GPU_CREATE(DoCreateDepthStencilState(desc, out));
}

HRESULT Device::CreateRasterizerState(const RasterizerDesc& desc, RasterizerState** out) {
    GPU_CREATE(DoCreateRasterizerState(desc, out));
}

HRESULT Device::CreateSamplerState(const SamplerDesc& desc, SamplerState** out) {
    GPU_CREATE(DoCreateSamplerState(desc, out));
}

HRESULT Device::CreateSwapChain(PlatformWindow* window, uint32_t width, uint32_t height, SwapChain** out) {
    if (width == 0 || height == 0) {
        *out = nullptr;
        return kInvalidArg;
    }
    GPU_CREATE(DoCreateSwapChain(window, width, height, out));
}

#undef GPU_CREATE

// ---- Choosing a backend ----

HRESULT CreateDevice(const DeviceParams& params, Device** out, std::string* why) {
    *out = nullptr;
    Backend backend = params.backend;
    if (backend == Backend::Auto) {
        const char* forced = getenv("SKARROW_GPU");
        if (forced && strcmp(forced, "null") == 0) backend = Backend::Null;
        if (forced && strcmp(forced, "gl") == 0) backend = Backend::GL;
    }
    if (backend == Backend::Null) {
        *out = NullDevice_Create();
        return kOk;
    }
    std::string reason;
    const HRESULT hr = GlDevice_Create(params.window, out, &reason);
    if (!Failed(hr)) return hr;
    if (backend == Backend::GL) {
        if (why) *why = reason;
        return hr;
    }
    // Auto: a run without OpenGL still runs, drawing nothing.
    if (why) *why = reason;
    *out = NullDevice_Create();
    return kOk;
}

void DestroyDevice(Device* device) {
    delete device;
}

} // namespace gpu
