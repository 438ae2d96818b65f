// The GL backend's objects, device and context (shared by the files of gpu/gl/ only).
//
// Resources: a default, immutable or dynamic buffer is a GL buffer; a staging buffer or texture
// is memory (copies to and from it read and write the GL object). A texture is a GL_TEXTURE_2D
// with levels 0..mipLevels-1, a multisampled one a multisample renderbuffer (resolved with a
// framebuffer blit); with clip control's upper-left origin row 0 is the top row for drawing,
// uploads and reads alike.
//
// Binding: vertex-shader constant slot n is uniform-buffer binding n, pixel-shader slot n is
// binding kPsConstantBase + n; texture and sampler slot n are texture unit n. Unit kScratchUnit
// is kept for uploads, so they never disturb a bound texture.
#pragma once

#include "platform/gpu/gl/gl_api.h"
#include "platform/gpu/gl/gl_surface.h"
#include "platform/gpu/gpu.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace gpu::gl {

inline constexpr GLuint kPsConstantBase = kConstantBufferSlots;
inline constexpr GLuint kScratchUnit = kResourceSlots;

struct GlFormat {
    GLenum internalFormat = 0;
    GLenum format = 0;
    GLenum type = 0;
    bool compressed = false;
    bool depth = false;
};
// false for a format the backend cannot make.
bool GlFormatOf(Format format, GlFormat* out);

// The first GL error since the last call (and a lost context) as a result code.
HRESULT TakeGlError();
void ClearGlErrors();

class GlBuffer final : public Buffer {
public:
    GlBuffer(Device* device, const BufferDesc& desc) : Buffer(device, desc) {}
    ~GlBuffer() override;
    bool Staging() const { return desc_.usage == Usage::Staging; }
    GLuint name = 0;
    uint64_t serial = 0;         // never reused, unlike GL names
    std::vector<uint8_t> memory; // staging buffers
};

class GlTexture final : public Texture2D {
public:
    GlTexture(Device* device, const Texture2DDesc& desc) : Texture2D(device, desc) {}
    ~GlTexture() override;
    bool Staging() const { return desc_.usage == Usage::Staging; }
    uint32_t Width(uint32_t level) const { return desc_.width >> level ? desc_.width >> level : 1; }
    uint32_t Height(uint32_t level) const { return desc_.height >> level ? desc_.height >> level : 1; }
    uint32_t Pitch(uint32_t level) const; // bytes per row (per block row when compressed)
    uint32_t Rows(uint32_t level) const;  // rows (block rows when compressed)
    bool Multisampled() const { return desc_.sampleCount > 1; }
    GLuint name = 0;         // the GL texture (0 for a multisampled one)
    GLuint renderbuffer = 0; // the multisample renderbuffer
    uint64_t serial = 0;     // never reused, unlike GL names
    GlFormat gl;
    std::vector<std::vector<uint8_t>> levels; // staging textures
};

// Attaches level `level` of a texture (or its renderbuffer) to a framebuffer attachment point.
void AttachTexture(GLenum framebuffer, GLenum attachment, const GlTexture* texture, GLint level);

class GlView {
public:
    // A framebuffer with the view's texture attached (clears and reads); made on first use.
    GLuint Framebuffer(GlTexture* texture, bool depth);
    void DeleteFramebuffer();

private:
    GLuint fbo_ = 0;
};

class GlSrv final : public ShaderResourceView {
public:
    GlSrv(Device* d, Texture2D* t, const ViewDesc& v) : ShaderResourceView(d, t, v) {}
};
class GlRtv final : public RenderTargetView, public GlView {
public:
    GlRtv(Device* d, Texture2D* t, const ViewDesc& v) : RenderTargetView(d, t, v) {}
    ~GlRtv() override { DeleteFramebuffer(); }
};
class GlDsv final : public DepthStencilView, public GlView {
public:
    GlDsv(Device* d, Texture2D* t, const ViewDesc& v) : DepthStencilView(d, t, v) {}
    ~GlDsv() override { DeleteFramebuffer(); }
};

// The vertex inputs a vertex shader declares, by name, in the order of their attribute locations.
// As with Direct3D's input signature, an input layout must feed every declared input, read or not.
using AttributeNames = std::vector<std::string>;

// The names a shader made with a signature binds to slots when its program links (copied from the
// signature).
struct GlBindings {
    struct Block {
        std::string name;
        uint32_t slot;
        uint32_t size;
    };
    struct Sampler {
        std::string name;
        uint32_t slot;
    };
    std::vector<Block> blocks;
    std::vector<Sampler> samplers;
    void Copy(const ShaderSignature& signature);
};

class GlVertexShader final : public VertexShader {
public:
    GlVertexShader(Device* d) : VertexShader(d) {}
    ~GlVertexShader() override;
    GLuint name = 0;
    // Without a signature: owned by the device's reflection cache, bound by name at link; with one:
    // `inputs` ("<SEMANTIC><index>" by location), which the shader's own layout qualifiers place.
    const AttributeNames* attributes = nullptr;
    bool bySignature = false;
    AttributeNames inputs;
    GlBindings bindings;
};

class GlPixelShader final : public PixelShader {
public:
    GlPixelShader(Device* d) : PixelShader(d) {}
    ~GlPixelShader() override;
    GLuint name = 0;
    GlBindings bindings;
};

class GlInputLayout final : public InputLayout {
public:
    struct Attribute {
        GLuint location;
        GLint components;
        GLenum type;
        bool normalised;
        bool integer;
        uint32_t offset;
    };
    GlInputLayout(Device* d) : InputLayout(d) {}
    ~GlInputLayout() override;
    std::vector<Attribute> attributes;
    GLuint vao = 0;
    // What the attribute pointers were last given.
    uint64_t specifiedBuffer = 0; // serial
    uint32_t specifiedStride = 0;
    uint32_t specifiedBase = ~0u;
};

struct GlBlend final : BlendState {
    GlBlend(Device* d, const BlendDesc& s) : BlendState(d, s) {}
};
struct GlDepthStencil final : DepthStencilState {
    GlDepthStencil(Device* d, const DepthStencilDesc& s) : DepthStencilState(d, s) {}
};
struct GlRasterizer final : RasterizerState {
    GlRasterizer(Device* d, const RasterizerDesc& s) : RasterizerState(d, s) {}
};
class GlSampler final : public SamplerState {
public:
    GlSampler(Device* d, const SamplerDesc& s) : SamplerState(d, s) {}
    ~GlSampler() override;
    GLuint name = 0;
};

class GlDevice;

class GlSwapChain final : public SwapChain {
public:
    GlSwapChain(GlDevice* device, PlatformWindow* window);
    ~GlSwapChain() override;
    Texture2D* GetBuffer() override { return buffer_; }
    HRESULT ResizeBuffers(uint32_t width, uint32_t height) override;
    bool HasWindow() const override;
    // The window's display: vertical blanks at its mode's refresh rate (60 Hz when it is not known).
    HRESULT GetContainingOutput(Output** out) override;
    HRESULT MakeBuffer(uint32_t width, uint32_t height);

protected:
    HRESULT DoPresent(uint32_t syncInterval, uint32_t flags) override;

private:
    GlDevice* device_;
    PlatformWindow* window_; // presents only when it is the device's own window
    GlTexture* buffer_ = nullptr;
    GLuint readFbo_ = 0;
    int swapInterval_ = -1; // what the window's swaps were last told
    Output* output_ = nullptr;
};

class GlContext final : public Context {
public:
    GlContext(GlDevice* device, DeviceStats* stats) : Context(stats), device_(device) {}

    HRESULT Map(Resource* resource, uint32_t subresource, MapKind kind, uint32_t flags,
                MappedSubresource* out) override;
    void Unmap(Resource* resource, uint32_t subresource) override;
    void UpdateSubresource(Resource* resource, uint32_t subresource, const Box* box, const void* data,
                           uint32_t rowPitch, uint32_t depthPitch) override;
    void CopyResource(Resource* destination, Resource* source) override;
    void CopySubresourceRegion(Resource* destination, uint32_t destinationSubresource, uint32_t x, uint32_t y,
                               uint32_t z, Resource* source, uint32_t sourceSubresource,
                               const Box* box) override;
    void ResolveSubresource(Resource* destination, uint32_t destinationSubresource, Resource* source,
                            uint32_t sourceSubresource, Format format) override;
    void ClearRenderTargetView(RenderTargetView* view, const float rgba[4]) override;
    void ClearDepthStencilView(DepthStencilView* view, uint32_t clearFlags, float depth,
                               uint8_t stencil) override;
    void Flush() override;
    void Finish() override;

    // GL state this context changed behind the recorded state's back (clears, blits).
    void Disturbed(uint32_t dirty) { state_.dirty |= dirty; }

    // Uploads a level (or a region of it) of a GL texture through the scratch unit.
    void UploadTexture(GlTexture* texture, uint32_t level, const Box& box, const void* data,
                       uint32_t rowPitch);

protected:
    void DoDraw(uint32_t vertexCount, uint32_t startVertex) override;

private:
    bool ApplyTargets();
    bool ApplyProgram();
    void ApplyBlend();
    void ApplyDepthStencil();
    void ApplyRasterizer();
    void ReadTexture(GlTexture* source, uint32_t level, const Box& box, uint8_t* out, uint32_t outPitch);

    GlDevice* device_;
    uint64_t boundUniform_[kPsConstantBase + kConstantBufferSlots] = {}; // buffer serials
    uint64_t boundTexture_[kResourceSlots] = {};                         // texture serials
    GLuint vao_ = 0;
};

class GlDevice final : public Device {
public:
    GlDevice(Surface* surface, std::string description);
    ~GlDevice() override;

    const char* BackendName() const override { return "gl"; }
    std::string Description() const override { return description_; }
    Context* GetImmediateContext() override { return &context_; }
    HRESULT CheckMultisampleQualityLevels(Format format, uint32_t sampleCount, uint32_t* levels) override;
    HRESULT CheckFormatSupport(Format format, uint32_t* support) override;
    // The support bits GL's internal-format queries take from a colour format (0 when they cannot
    // be asked), asked once per format.
    uint32_t RenderLimits(Format format);
    uint32_t MaxTextureSize() const override { return maxTextureSize_; }
    HRESULT GetDeviceRemovedReason() override;

    Surface* GetSurface() const { return surface_.get(); }
    // The program of a shader pair, linked on first use; 0 when the pair does not link.
    GLuint Program(GlVertexShader* vs, GlPixelShader* ps);
    // The framebuffer with these attachments, made on first use.
    GLuint DrawFramebuffer(RenderTargetView* const* colours, DepthStencilView* depth);
    GLuint DefaultSampler() const { return defaultSampler_; }
    GLuint EmptyVertexArray() const { return emptyVao_; }
    uint64_t NextSerial() { return ++serial_; }
    DeviceStats& Counters() { return stats_; }
    GLuint ScratchReadFramebuffer() const { return readFbo_; }
    GLuint ScratchDrawFramebuffer() const { return drawFbo_; }
    // The inputs a vertex shader's source declares, in location order (cached by source).
    const AttributeNames* Reflect(const std::string& source);
    // Compiles one stage -> 0 with the log in *log.
    GLuint Compile(GLenum stage, const std::string& source, std::string* log);

protected:
    HRESULT DoCreateBuffer(const BufferDesc& desc, const SubresourceData* initial, Buffer** out) override;
    HRESULT DoCreateTexture2D(const Texture2DDesc& desc, const SubresourceData* initial,
                              Texture2D** out) override;
    HRESULT DoCreateShaderResourceView(Texture2D* t, const ViewDesc& d, ShaderResourceView** out) override;
    HRESULT DoCreateRenderTargetView(Texture2D* t, const ViewDesc& d, RenderTargetView** out) override;
    HRESULT DoCreateDepthStencilView(Texture2D* t, const ViewDesc& d, DepthStencilView** out) override;
    HRESULT DoCreateInputLayout(const InputElementDesc* elements, uint32_t count, const void* bytecode,
                                size_t length, InputLayout** out) override;
    HRESULT DoCreateInputLayoutFor(const InputElementDesc* elements, uint32_t count, VertexShader* shader,
                                   InputLayout** out) override;
    HRESULT DoCreateVertexShader(const void* bytecode, size_t length, const ShaderSignature* signature,
                                 VertexShader** out) override;
    HRESULT DoCreatePixelShader(const void* bytecode, size_t length, const ShaderSignature* signature,
                                PixelShader** out) override;
    HRESULT DoLinkShaders(VertexShader* vertexShader, PixelShader* pixelShader) override;
    HRESULT DoCreateBlendState(const BlendDesc& desc, BlendState** out) override;
    HRESULT DoCreateDepthStencilState(const DepthStencilDesc& desc, DepthStencilState** out) override;
    HRESULT DoCreateRasterizerState(const RasterizerDesc& desc, RasterizerState** out) override;
    HRESULT DoCreateSamplerState(const SamplerDesc& desc, SamplerState** out) override;
    HRESULT DoCreateSwapChain(PlatformWindow* window, uint32_t width, uint32_t height,
                              SwapChain** out) override;
    void DoForget(DeviceChild* object) override;

private:
    // Binds the blocks and samplers a signature names -> false when a block needs more bytes than its
    // buffer gives or a slot is out of range.
    bool BindSignature(GLuint program, const GlBindings& bindings, GLuint blockBase);
    // An input layout feeding the named input locations from the elements.
    HRESULT MakeInputLayout(const InputElementDesc* elements, uint32_t count, const AttributeNames& names,
                            InputLayout** out);

    struct ProgramEntry {
        const GlVertexShader* vs;
        const GlPixelShader* ps;
        GLuint program;
    };
    struct FramebufferEntry {
        const Texture2D* colours[kRenderTargetSlots];
        const Texture2D* depth;
        GLuint fbo;
    };

    std::unique_ptr<Surface> surface_;
    std::string description_;
    GlContext context_;
    std::vector<ProgramEntry> programs_;
    std::vector<FramebufferEntry> framebuffers_;
    std::unordered_map<std::string, std::unique_ptr<AttributeNames>> reflections_;
    GLuint defaultSampler_ = 0;
    GLuint readFbo_ = 0;
    GLuint drawFbo_ = 0;
    GLuint emptyVao_ = 0;
    uint64_t serial_ = 0;
    GLint maxSamples_ = 1;        // colour and depth renderbuffers
    GLint maxIntegerSamples_ = 1; // integer colour renderbuffers
    uint32_t maxTextureSize_ = 0;
    bool s3tc_ = false; // the DXT1, DXT3 and DXT5 formats
    bool bptc_ = false; // BC7
    // By format number, once asked: the Direct3D support bits GL's internal-format queries take
    // from a colour format.
    std::unordered_map<uint32_t, uint32_t> renderLimits_;
};

} // namespace gpu::gl
