#include "platform/gpu/null/null_gpu.h"

#include "platform/gpu/gpu_backends.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

namespace gpu {
namespace {

// Texel rows and row bytes of a level (block formats count rows of 4x4 blocks).
uint32_t RowBytes(Format format, uint32_t width) {
    if (FormatIsBlockCompressed(format)) return std::max(1u, (width + 3) / 4) * FormatBytes(format);
    return width * FormatBytes(format);
}
uint32_t RowCount(Format format, uint32_t height) {
    return FormatIsBlockCompressed(format) ? std::max(1u, (height + 3) / 4) : height;
}

class NullBuffer final : public Buffer {
public:
    NullBuffer(Device* device, const BufferDesc& desc) : Buffer(device, desc), data(desc.byteWidth) {}
    std::vector<uint8_t> data;
};

class NullTexture final : public Texture2D {
public:
    NullTexture(Device* device, const Texture2DDesc& desc) : Texture2D(device, desc) {
        for (uint32_t level = 0; level < desc.mipLevels; ++level) {
            const uint32_t w = std::max(1u, desc.width >> level), h = std::max(1u, desc.height >> level);
            levels.emplace_back(static_cast<size_t>(RowBytes(desc.format, w)) * RowCount(desc.format, h));
        }
    }
    uint32_t Width(uint32_t level) const { return std::max(1u, desc_.width >> level); }
    uint32_t Height(uint32_t level) const { return std::max(1u, desc_.height >> level); }
    uint32_t Pitch(uint32_t level) const { return RowBytes(desc_.format, Width(level)); }
    std::vector<std::vector<uint8_t>> levels;
};

struct NullSrv final : ShaderResourceView {
    NullSrv(Device* d, Texture2D* t, const ViewDesc& v) : ShaderResourceView(d, t, v) {}
};
struct NullRtv final : RenderTargetView {
    NullRtv(Device* d, Texture2D* t, const ViewDesc& v) : RenderTargetView(d, t, v) {}
};
struct NullDsv final : DepthStencilView {
    NullDsv(Device* d, Texture2D* t, const ViewDesc& v) : DepthStencilView(d, t, v) {}
};
struct NullLayout final : InputLayout {
    explicit NullLayout(Device* d) : InputLayout(d) {}
};
struct NullVs final : VertexShader {
    explicit NullVs(Device* d) : VertexShader(d) {}
};
struct NullPs final : PixelShader {
    explicit NullPs(Device* d) : PixelShader(d) {}
};
struct NullBlend final : BlendState {
    NullBlend(Device* d, const BlendDesc& s) : BlendState(d, s) {}
};
struct NullDepth final : DepthStencilState {
    NullDepth(Device* d, const DepthStencilDesc& s) : DepthStencilState(d, s) {}
};
struct NullRaster final : RasterizerState {
    NullRaster(Device* d, const RasterizerDesc& s) : RasterizerState(d, s) {}
};
struct NullSampler final : SamplerState {
    NullSampler(Device* d, const SamplerDesc& s) : SamplerState(d, s) {}
};

class NullSwapChain final : public SwapChain {
public:
    NullSwapChain(Device* device, NullTexture* buffer, DeviceStats* stats, bool window)
        : SwapChain(device), buffer_(buffer), stats_(stats), window_(window) {}
    ~NullSwapChain() override { SafeRelease(buffer_); }
    Texture2D* GetBuffer() override { return buffer_; }
    HRESULT ResizeBuffers(uint32_t width, uint32_t height) override;
    // Made for a window, it behaves as a window's (it may tear), though it shows nothing.
    bool HasWindow() const override { return window_; }

protected:
    HRESULT DoPresent(uint32_t, uint32_t) override {
        ++stats_->presents;
        return kOk;
    }

private:
    NullTexture* buffer_;
    DeviceStats* stats_;
    bool window_;
};

// The four bytes of a clear colour in a format's layout (the formats the renderer clears).
void PackColour(Format format, const float rgba[4], uint8_t* out) {
    auto unorm = [](float v) {
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    switch (format) {
    case Format::R8G8B8A8_UNorm:
        for (int i = 0; i < 4; ++i) out[i] = unorm(rgba[i]);
        break;
    case Format::R32_Float:
        memcpy(out, rgba, 4);
        break;
    case Format::R32G32B32A32_Float:
        memcpy(out, rgba, 16);
        break;
    case Format::R8_UNorm:
        out[0] = unorm(rgba[0]);
        break;
    case Format::R8G8_UNorm:
        out[0] = unorm(rgba[0]);
        out[1] = unorm(rgba[1]);
        break;
    default:
        memset(out, 0, FormatBytes(format));
        break;
    }
}

class NullContext final : public Context {
public:
    explicit NullContext(DeviceStats* stats) : Context(stats) {}

    HRESULT Map(Resource* resource, uint32_t subresource, MapKind kind, uint32_t,
                MappedSubresource* out) override {
        *out = {};
        if (resource->Kind() == ResourceKind::Buffer) {
            auto* b = static_cast<NullBuffer*>(resource);
            if (kind == MapKind::WriteDiscard) ++stats_->mapsDiscard;
            if (kind == MapKind::WriteNoOverwrite) ++stats_->mapsNoOverwrite;
            out->data = b->data.data();
            out->rowPitch = out->depthPitch = b->Desc().byteWidth;
            return kOk;
        }
        auto* t = static_cast<NullTexture*>(resource);
        if (subresource >= t->levels.size()) return kInvalidArg;
        out->data = t->levels[subresource].data();
        out->rowPitch = t->Pitch(subresource);
        out->depthPitch = static_cast<uint32_t>(t->levels[subresource].size());
        return kOk;
    }
    void Unmap(Resource*, uint32_t) override {}

    void UpdateSubresource(Resource* resource, uint32_t subresource, const Box* box, const void* data,
                           uint32_t rowPitch, uint32_t) override {
        if (resource->Kind() == ResourceKind::Buffer) {
            auto* b = static_cast<NullBuffer*>(resource);
            if (b->Desc().bindFlags & kBindConstantBuffer) ++stats_->constantUploads;
            const uint32_t left = box ? box->left : 0;
            const uint32_t right =
                std::min<uint32_t>(box ? box->right : b->Desc().byteWidth, b->Desc().byteWidth);
            if (left < right) memcpy(b->data.data() + left, data, right - left);
            return;
        }
        auto* t = static_cast<NullTexture*>(resource);
        if (subresource >= t->levels.size()) return;
        Box whole{0, 0, 0, t->Width(subresource), t->Height(subresource), 1};
        CopyRows(t, subresource, box ? *box : whole, static_cast<const uint8_t*>(data), rowPitch);
    }

    void CopyResource(Resource* destination, Resource* source) override {
        if (destination->Kind() == ResourceKind::Buffer) {
            auto* d = static_cast<NullBuffer*>(destination);
            auto* s = static_cast<NullBuffer*>(source);
            memcpy(d->data.data(), s->data.data(), std::min(d->data.size(), s->data.size()));
            return;
        }
        auto* d = static_cast<NullTexture*>(destination);
        auto* s = static_cast<NullTexture*>(source);
        for (size_t i = 0; i < std::min(d->levels.size(), s->levels.size()); ++i) {
            memcpy(d->levels[i].data(), s->levels[i].data(),
                   std::min(d->levels[i].size(), s->levels[i].size()));
        }
    }

    void CopySubresourceRegion(Resource* destination, uint32_t dstSub, uint32_t x, uint32_t y, uint32_t,
                               Resource* source, uint32_t srcSub, const Box* box) override {
        if (destination->Kind() == ResourceKind::Buffer) {
            auto* d = static_cast<NullBuffer*>(destination);
            auto* s = static_cast<NullBuffer*>(source);
            const uint32_t left = box ? box->left : 0;
            const uint32_t right =
                std::min<uint32_t>(box ? box->right : s->Desc().byteWidth, s->Desc().byteWidth);
            if (left < right && x + (right - left) <= d->data.size()) {
                memcpy(d->data.data() + x, s->data.data() + left, right - left);
            }
            return;
        }
        auto* d = static_cast<NullTexture*>(destination);
        auto* s = static_cast<NullTexture*>(source);
        if (dstSub >= d->levels.size() || srcSub >= s->levels.size()) return;
        Box b = box ? *box : Box{0, 0, 0, s->Width(srcSub), s->Height(srcSub), 1};
        b.right = std::min(b.right, s->Width(srcSub));
        b.bottom = std::min(b.bottom, s->Height(srcSub));
        if (b.left >= b.right || b.top >= b.bottom) return;
        const uint32_t bpp = FormatBytes(s->Desc().format);
        const uint8_t* from = s->levels[srcSub].data() + b.top * s->Pitch(srcSub) + b.left * bpp;
        Box to{x, y, 0, x + (b.right - b.left), y + (b.bottom - b.top), 1};
        CopyRows(d, dstSub, to, from, s->Pitch(srcSub));
    }

    // The null device keeps one sample per texel: resolving is a copy.
    void ResolveSubresource(Resource* destination, uint32_t, Resource* source, uint32_t, Format) override {
        if (destination->Kind() != ResourceKind::Texture2D || source->Kind() != ResourceKind::Texture2D)
            return;
        CopyResource(destination, source);
    }

    void ClearRenderTargetView(RenderTargetView* view, const float rgba[4]) override {
        ++stats_->clears;
        auto* t = static_cast<NullTexture*>(view->GetTexture());
        uint8_t texel[16];
        PackColour(t->Desc().format, rgba, texel);
        const uint32_t bpp = FormatBytes(t->Desc().format);
        std::vector<uint8_t>& level = t->levels[0];
        for (size_t i = 0; i + bpp <= level.size(); i += bpp) memcpy(&level[i], texel, bpp);
    }

    void ClearDepthStencilView(DepthStencilView* view, uint32_t flags, float depth,
                               uint8_t stencil) override {
        ++stats_->clears;
        // Stored as Direct3D's D24S8 word: depth in the low 24 bits, stencil in the top 8.
        auto* t = static_cast<NullTexture*>(view->GetTexture());
        const uint32_t d = static_cast<uint32_t>(std::clamp(depth, 0.0f, 1.0f) * 16777215.0f);
        std::vector<uint8_t>& level = t->levels[0];
        for (size_t i = 0; i + 4 <= level.size(); i += 4) {
            uint32_t word;
            memcpy(&word, &level[i], 4);
            if (flags & kClearDepth) word = (word & 0xFF000000u) | d;
            if (flags & kClearStencil) word = (word & 0x00FFFFFFu) | (uint32_t{stencil} << 24);
            memcpy(&level[i], &word, 4);
        }
    }

    void Flush() override {}
    void Finish() override {}

    std::vector<NullDraw> draws;
    bool recording = false;

protected:
    void DoDraw(uint32_t vertexCount, uint32_t startVertex) override {
        state_.dirty = 0;
        if (!recording) return;
        NullDraw draw{state_.topology,
                      vertexCount,
                      startVertex,
                      state_.strides[0],
                      state_.offsets[0],
                      state_.vertexBuffers[0],
                      state_.inputLayout,
                      state_.vertexShader,
                      state_.pixelShader,
                      state_.psResources[0],
                      {}};
        if (const auto* b = static_cast<const NullBuffer*>(state_.vertexBuffers[0])) {
            const size_t begin = state_.offsets[0] + size_t{startVertex} * state_.strides[0];
            const size_t end = std::min(b->data.size(), begin + size_t{vertexCount} * state_.strides[0]);
            if (begin < end) draw.vertices.assign(b->data.begin() + begin, b->data.begin() + end);
        }
        // A long run on the null device keeps only its latest draws.
        if (draws.size() >= kMaxDraws) draws.erase(draws.begin(), draws.begin() + kMaxDraws / 2);
        draws.push_back(std::move(draw));
    }
    static constexpr size_t kMaxDraws = 4096;

private:
    static void CopyRows(NullTexture* t, uint32_t level, const Box& box, const uint8_t* data,
                         uint32_t pitch) {
        const Format format = t->Desc().format;
        const uint32_t right = std::min(box.right, t->Width(level));
        const uint32_t bottom = std::min(box.bottom, t->Height(level));
        if (box.left >= right || box.top >= bottom) return;
        const uint32_t firstRow = RowCount(format, box.top + 1) - 1;
        const uint32_t rows = RowCount(format, bottom) - firstRow;
        const uint32_t skip = FormatIsBlockCompressed(format) ? box.left / 4 * FormatBytes(format)
                                                              : box.left * FormatBytes(format);
        const uint32_t bytes = RowBytes(format, right) - skip;
        for (uint32_t r = 0; r < rows; ++r) {
            memcpy(t->levels[level].data() + (firstRow + r) * t->Pitch(level) + skip,
                   data + size_t{r} * pitch, bytes);
        }
    }
};

HRESULT NullSwapChain::ResizeBuffers(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return kInvalidArg;
    Texture2DDesc desc = buffer_->Desc();
    desc.width = width;
    desc.height = height;
    SafeRelease(buffer_);
    buffer_ = new NullTexture(GetDevice(), desc);
    return kOk;
}

class NullDevice final : public Device {
public:
    NullDevice() : context_(&stats_) {}
    const char* BackendName() const override { return "null"; }
    std::string Description() const override { return "null device (draws nothing)"; }
    Context* GetImmediateContext() override { return &context_; }
    // Counts 1, 2, 4 and 8, as Direct3D 11 hardware offers them for the renderable formats.
    HRESULT CheckMultisampleQualityLevels(Format format, uint32_t sampleCount, uint32_t* levels) override {
        const uint32_t support = FormatSupportAt11(format);
        const bool multisample = (support & kFormatSupportMultisampleRenderTarget) &&
                                 (sampleCount == 2 || sampleCount == 4 || sampleCount == 8);
        *levels = (sampleCount == 1 && support) || multisample ? 1 : 0;
        return kOk;
    }
    HRESULT CheckFormatSupport(Format format, uint32_t* support) override {
        *support = FormatSupportAt11(format);
        return *support ? kOk : kInvalidArg;
    }
    HRESULT GetDeviceRemovedReason() override { return kOk; }

    NullContext context_;

private:
    // The inputs of vertex shaders made with a signature, as "<SEMANTIC><index>" by location.
    std::unordered_map<const DeviceChild*, std::vector<std::string>> signatureInputs_;

protected:
    HRESULT DoCreateBuffer(const BufferDesc& desc, const SubresourceData* initial, Buffer** out) override {
        auto* b = new NullBuffer(this, desc);
        if (initial && initial->sysMem) memcpy(b->data.data(), initial->sysMem, desc.byteWidth);
        *out = b;
        return kOk;
    }
    HRESULT DoCreateTexture2D(const Texture2DDesc& desc, const SubresourceData* initial,
                              Texture2D** out) override {
        auto* t = new NullTexture(this, desc);
        for (uint32_t level = 0; initial && level < desc.mipLevels; ++level) {
            if (!initial[level].sysMem) continue;
            const uint32_t rows = RowCount(desc.format, t->Height(level));
            for (uint32_t r = 0; r < rows; ++r) {
                memcpy(t->levels[level].data() + r * t->Pitch(level),
                       static_cast<const uint8_t*>(initial[level].sysMem) +
                           size_t{r} * initial[level].sysMemPitch,
                       t->Pitch(level));
            }
        }
        *out = t;
        return kOk;
    }
    HRESULT DoCreateShaderResourceView(Texture2D* t, const ViewDesc& d, ShaderResourceView** out) override {
        *out = new NullSrv(this, t, d);
        return kOk;
    }
    HRESULT DoCreateRenderTargetView(Texture2D* t, const ViewDesc& d, RenderTargetView** out) override {
        *out = new NullRtv(this, t, d);
        return kOk;
    }
    HRESULT DoCreateDepthStencilView(Texture2D* t, const ViewDesc& d, DepthStencilView** out) override {
        *out = new NullDsv(this, t, d);
        return kOk;
    }
    HRESULT DoCreateInputLayout(const InputElementDesc*, uint32_t, const void*, size_t,
                                InputLayout** out) override {
        *out = new NullLayout(this);
        return kOk;
    }
    // As the GL device: every input location of the shader is fed by an element of its semantic.
    HRESULT DoCreateInputLayoutFor(const InputElementDesc* elements, uint32_t count, VertexShader* shader,
                                   InputLayout** out) override {
        const auto found = signatureInputs_.find(shader);
        const std::vector<std::string> none;
        for (const std::string& input : found == signatureInputs_.end() ? none : found->second) {
            bool fed = false;
            for (uint32_t i = 0; i < count && !fed; ++i) {
                fed = elements[i].semanticName &&
                      input == elements[i].semanticName + std::to_string(elements[i].semanticIndex);
            }
            if (!fed) return kInvalidArg;
        }
        *out = new NullLayout(this);
        return kOk;
    }
    HRESULT DoCreateVertexShader(const void*, size_t, const ShaderSignature* signature,
                                 VertexShader** out) override {
        auto* vs = new NullVs(this);
        if (signature) {
            std::vector<std::string>& inputs = signatureInputs_[vs];
            for (uint32_t i = 0; i < signature->inputCount; ++i) {
                inputs.push_back(signature->inputs[i].semanticName +
                                 std::to_string(signature->inputs[i].semanticIndex));
            }
        }
        *out = vs;
        return kOk;
    }
    void DoForget(DeviceChild* object) override { signatureInputs_.erase(object); }
    HRESULT DoCreatePixelShader(const void*, size_t, const ShaderSignature*, PixelShader** out) override {
        *out = new NullPs(this);
        return kOk;
    }
    HRESULT DoLinkShaders(VertexShader*, PixelShader*) override { return kOk; }
    HRESULT DoCreateBlendState(const BlendDesc& desc, BlendState** out) override {
        *out = new NullBlend(this, desc);
        return kOk;
    }
    HRESULT DoCreateDepthStencilState(const DepthStencilDesc& desc, DepthStencilState** out) override {
        *out = new NullDepth(this, desc);
        return kOk;
    }
    HRESULT DoCreateRasterizerState(const RasterizerDesc& desc, RasterizerState** out) override {
        *out = new NullRaster(this, desc);
        return kOk;
    }
    HRESULT DoCreateSamplerState(const SamplerDesc& desc, SamplerState** out) override {
        *out = new NullSampler(this, desc);
        return kOk;
    }
    HRESULT DoCreateSwapChain(PlatformWindow* window, uint32_t width, uint32_t height,
                              SwapChain** out) override {
        Texture2DDesc desc;
        desc.width = width;
        desc.height = height;
        desc.format = Format::R8G8B8A8_UNorm;
        desc.bindFlags = kBindRenderTarget | kBindShaderResource;
        *out = new NullSwapChain(this, new NullTexture(this, desc), &stats_, window != nullptr);
        return kOk;
    }
};

} // namespace

Device* NullDevice_Create() {
    return new NullDevice();
}

const std::vector<NullDraw>& NullDevice_Draws(const Device* device) {
    static const std::vector<NullDraw> kNone;
    const auto* null = dynamic_cast<const NullDevice*>(device);
    return null ? null->context_.draws : kNone;
}

void NullDevice_SetRecording(Device* device, bool on) {
    if (auto* null = dynamic_cast<NullDevice*>(device)) null->context_.recording = on;
}

void NullDevice_ClearDraws(Device* device) {
    if (auto* null = dynamic_cast<NullDevice*>(device)) null->context_.draws.clear();
}

std::vector<uint8_t> NullDevice_BufferBytes(const Buffer* buffer) {
    const auto* null = dynamic_cast<const NullBuffer*>(buffer);
    return null ? null->data : std::vector<uint8_t>{};
}

} // namespace gpu
