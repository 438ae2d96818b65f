#include "platform/gpu/gl/gl_device.h"

#include "platform/gpu/gpu_backends.h"
#include "platform/window/window.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace gpu::gl {

// S3TC is an extension of every desktop driver but not part of core, so its names are not in the
// core header.
constexpr GLenum kCompressedDxt1 = 0x83F1;
constexpr GLenum kCompressedDxt3 = 0x83F2;
constexpr GLenum kCompressedDxt5 = 0x83F3;

bool GlFormatOf(Format format, GlFormat* out) {
    switch (format) {
    case Format::R8G8B8A8_UNorm:
        *out = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
        return true;
    case Format::R8G8B8A8_UInt:
        *out = {GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE};
        return true;
    case Format::R32G32B32A32_Float:
        *out = {GL_RGBA32F, GL_RGBA, GL_FLOAT};
        return true;
    case Format::R16G16B16A16_Float:
        *out = {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
        return true;
    case Format::R32_Float:
        *out = {GL_R32F, GL_RED, GL_FLOAT};
        return true;
    case Format::R16_Float:
        *out = {GL_R16F, GL_RED, GL_HALF_FLOAT};
        return true;
    case Format::R8_UNorm:
        *out = {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
        return true;
    case Format::R8G8_UNorm:
        *out = {GL_RG8, GL_RG, GL_UNSIGNED_BYTE};
        return true;
    // Blue in the low four bits, alpha in the top four: BGRA read from the low bits up.
    case Format::B4G4R4A4_UNorm:
        *out = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
        return true;
    case Format::R24G8_Typeless:
    case Format::D24_UNorm_S8_UInt:
        *out = {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, false, true};
        return true;
    case Format::BC1_UNorm:
        *out = {kCompressedDxt1, 0, 0, true};
        return true;
    case Format::BC2_UNorm:
        *out = {kCompressedDxt3, 0, 0, true};
        return true;
    case Format::BC3_UNorm:
        *out = {kCompressedDxt5, 0, 0, true};
        return true;
    case Format::BC7_UNorm:
        *out = {GL_COMPRESSED_RGBA_BPTC_UNORM, 0, 0, true};
        return true;
    default:
        return false;
    }
}

void ClearGlErrors() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

HRESULT TakeGlError() {
    GLenum first = GL_NO_ERROR;
    for (int i = 0; i < 16; ++i) {
        const GLenum e = glGetError();
        if (e == GL_NO_ERROR) break;
        if (first == GL_NO_ERROR) first = e;
    }
    if (glGetGraphicsResetStatus && glGetGraphicsResetStatus() != GL_NO_ERROR) return kDeviceRemoved;
    switch (first) {
    case GL_NO_ERROR:
        return kOk;
    case GL_OUT_OF_MEMORY:
        return kOutOfMemory;
    case GL_CONTEXT_LOST:
        return kDeviceRemoved;
    default:
        return kInvalidArg; // invalid value, enum, operation or framebuffer operation
    }
}

// ---- Objects ----

GlBuffer::~GlBuffer() {
    if (name) glDeleteBuffers(1, &name);
}

GlTexture::~GlTexture() {
    if (name) glDeleteTextures(1, &name);
    if (renderbuffer) glDeleteRenderbuffers(1, &renderbuffer);
}

void AttachTexture(GLenum framebuffer, GLenum attachment, const GlTexture* texture, GLint level) {
    if (texture && texture->renderbuffer) {
        glFramebufferRenderbuffer(framebuffer, attachment, GL_RENDERBUFFER, texture->renderbuffer);
    } else {
        glFramebufferTexture2D(framebuffer, attachment, GL_TEXTURE_2D, texture ? texture->name : 0, level);
    }
}

uint32_t GlTexture::Pitch(uint32_t level) const {
    const uint32_t w = Width(level);
    if (FormatIsBlockCompressed(desc_.format)) return std::max(1u, (w + 3) / 4) * FormatBytes(desc_.format);
    return w * FormatBytes(desc_.format);
}

uint32_t GlTexture::Rows(uint32_t level) const {
    const uint32_t h = Height(level);
    return FormatIsBlockCompressed(desc_.format) ? std::max(1u, (h + 3) / 4) : h;
}

GLuint GlView::Framebuffer(GlTexture* texture, bool depth) {
    if (fbo_) return fbo_;
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    AttachTexture(GL_READ_FRAMEBUFFER, depth ? GL_DEPTH_STENCIL_ATTACHMENT : GL_COLOR_ATTACHMENT0, texture,
                  0);
    glReadBuffer(depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
    return fbo_;
}

void GlView::DeleteFramebuffer() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    fbo_ = 0;
}

GlVertexShader::~GlVertexShader() {
    if (name) glDeleteShader(name);
}

GlPixelShader::~GlPixelShader() {
    if (name) glDeleteShader(name);
}

GlInputLayout::~GlInputLayout() {
    if (vao) glDeleteVertexArrays(1, &vao);
}

GlSampler::~GlSampler() {
    if (name) glDeleteSamplers(1, &name);
}

// ---- Device ----

namespace {

bool HasExtension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (e && strcmp(e, name) == 0) return true;
    }
    return false;
}

GLenum AddressOf(TextureAddress a) {
    switch (a) {
    case TextureAddress::Wrap:
        return GL_REPEAT;
    case TextureAddress::Mirror:
        return GL_MIRRORED_REPEAT;
    case TextureAddress::Border:
        return GL_CLAMP_TO_BORDER;
    case TextureAddress::MirrorOnce:
        return GL_MIRROR_CLAMP_TO_EDGE;
    case TextureAddress::Clamp:
        break;
    }
    return GL_CLAMP_TO_EDGE;
}

GLenum CompareOf(Comparison c) {
    return GL_NEVER + (static_cast<GLenum>(c) - 1); // GL's comparisons run in the same order
}

void ApplySampler(GLuint sampler, const SamplerDesc& d) {
    const bool anisotropic = d.filter == kFilterAnisotropic;
    const bool mag = anisotropic || (d.filter & kFilterMagLinear);
    const bool min = anisotropic || (d.filter & kFilterMinLinear);
    const bool mip = anisotropic || (d.filter & kFilterMipLinear);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, mag ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                        min ? (mip ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                            : (mip ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, AddressOf(d.addressU));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, AddressOf(d.addressV));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, AddressOf(d.addressW));
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, d.mipLODBias);
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, d.minLOD);
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, d.maxLOD);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, d.borderColor);
    if (d.comparisonFunc != Comparison::Never) {
        glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_FUNC, CompareOf(d.comparisonFunc));
    }
    // GL_TEXTURE_MAX_ANISOTROPY (0x84FE) is core from 4.6 and an extension everywhere before.
    if (anisotropic) glSamplerParameterf(sampler, 0x84FE, static_cast<float>(std::max(1u, d.maxAnisotropy)));
    glGetError(); // drivers without anisotropy refuse the last one
}

// The slot a name's suffix gives: "..._vs2" with tag "_vs" gives 2; -1 when it has none.
int SuffixSlot(const char* name, const char* tag) {
    const char* at = strrchr(name, '_');
    if (!at || strncmp(at, tag, strlen(tag)) != 0) return -1;
    const char* digits = at + strlen(tag);
    if (!*digits) return -1;
    for (const char* p = digits; *p; ++p) {
        if (*p < '0' || *p > '9') return -1;
    }
    return atoi(digits);
}

// The names of a vertex shader's inputs: global declarations "in <type> <name>;" (an optional
// layout(...) before them), comments skipped. Parameters ("in vec3 x)" or "in vec3 x,") are not
// declarations.
AttributeNames DeclaredInputs(const std::string& source) {
    std::string text;
    for (size_t i = 0; i < source.size(); ++i) {
        if (source.compare(i, 2, "//") == 0) {
            while (i < source.size() && source[i] != '\n') ++i;
        } else if (source.compare(i, 2, "/*") == 0) {
            const size_t end = source.find("*/", i + 2);
            i = end == std::string::npos ? source.size() : end + 1;
            text += ' ';
            continue;
        }
        if (i < source.size()) text += source[i];
    }
    std::vector<std::string> tokens;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (isalnum(static_cast<unsigned char>(c)) || c == '_') {
            size_t j = i;
            while (j < text.size() && (isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_')) ++j;
            tokens.push_back(text.substr(i, j - i));
            i = j;
        } else {
            if (!isspace(static_cast<unsigned char>(c))) tokens.push_back(std::string(1, c));
            ++i;
        }
    }
    AttributeNames names;
    int depth = 0; // braces and parentheses
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        if (t == "{" || t == "(") ++depth;
        if (t == "}" || t == ")") --depth;
        if (depth != 0 || t != "in") continue;
        size_t k = i + 1;
        while (k < tokens.size() && (tokens[k] == "highp" || tokens[k] == "mediump" || tokens[k] == "lowp"))
            ++k;
        if (k + 2 < tokens.size() && tokens[k + 2] == ";") names.push_back(tokens[k + 1]);
    }
    return names;
}

} // namespace

GlDevice::GlDevice(Surface* surface, std::string description)
    : surface_(surface), description_(std::move(description)), context_(this, &stats_) {
    // Direct3D's meanings: row 0 on top, depth 0..1.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGenSamplers(1, &defaultSampler_);
    ApplySampler(defaultSampler_, SamplerDesc{});
    glGenFramebuffers(1, &readFbo_);
    glGenFramebuffers(1, &drawFbo_);
    glGenVertexArrays(1, &emptyVao_);
    glBindVertexArray(emptyVao_);
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
    glGetIntegerv(GL_MAX_INTEGER_SAMPLES, &maxIntegerSamples_);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    maxTextureSize_ = static_cast<uint32_t>(std::clamp<GLint>(maxSize, 1, 16384));
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    s3tc_ = HasExtension("GL_EXT_texture_compression_s3tc");
    bptc_ = major * 10 + minor >= 42 || HasExtension("GL_ARB_texture_compression_bptc");
    ClearGlErrors();
}

GlDevice::~GlDevice() {
    for (const ProgramEntry& p : programs_) glDeleteProgram(p.program);
    for (const FramebufferEntry& f : framebuffers_) glDeleteFramebuffers(1, &f.fbo);
    glDeleteSamplers(1, &defaultSampler_);
    glDeleteFramebuffers(1, &readFbo_);
    glDeleteFramebuffers(1, &drawFbo_);
    glDeleteVertexArrays(1, &emptyVao_);
}

HRESULT GlDevice::CheckFormatSupport(Format format, uint32_t* support) {
    *support = FormatSupportAt11(format);
    const bool compressedMissing = format == Format::BC7_UNorm ? !bptc_ : !s3tc_;
    if (FormatIsBlockCompressed(format) && compressedMissing) *support = 0;
    if (*support & kFormatSupportRenderTarget) *support &= ~RenderLimits(format);
    return *support ? kOk : kInvalidArg;
}

uint32_t GlDevice::RenderLimits(Format format) {
    const auto key = static_cast<uint32_t>(format);
    if (auto found = renderLimits_.find(key); found != renderLimits_.end()) return found->second;
    // The driver's own word on drawing into and blending a colour format, where it can say
    // (internal-format queries, GL 4.3); otherwise the formats Direct3D draws into are taken as
    // GL 3.3 requires them to be renderable.
    uint32_t limits = 0;
    GlFormat gl;
    if (glGetInternalformativ && GlFormatOf(format, &gl) && !gl.compressed && !gl.depth) {
        ClearGlErrors();
        GLint renderable = GL_FULL_SUPPORT, blend = GL_FULL_SUPPORT;
        glGetInternalformativ(GL_TEXTURE_2D, gl.internalFormat, GL_FRAMEBUFFER_RENDERABLE, 1, &renderable);
        glGetInternalformativ(GL_TEXTURE_2D, gl.internalFormat, GL_FRAMEBUFFER_BLEND, 1, &blend);
        if (!Failed(TakeGlError())) {
            if (renderable != GL_FULL_SUPPORT)
                limits |= kFormatSupportRenderTarget | kFormatSupportMultisampleRenderTarget |
                          kFormatSupportBlendable;
            if (blend != GL_FULL_SUPPORT) limits |= kFormatSupportBlendable;
        }
    }
    renderLimits_.emplace(key, limits);
    return limits;
}

HRESULT GlDevice::CheckMultisampleQualityLevels(Format format, uint32_t sampleCount, uint32_t* levels) {
    *levels = 0;
    uint32_t support = 0;
    CheckFormatSupport(format, &support);
    if (sampleCount == 1) {
        *levels = support ? 1 : 0;
        return kOk;
    }
    // One quality level for each power-of-two count the driver's renderbuffers take.
    GlFormat gl;
    const bool pow2 = sampleCount != 0 && (sampleCount & (sampleCount - 1)) == 0;
    const GLint most =
        GlFormatOf(format, &gl) && gl.format == GL_RGBA_INTEGER ? maxIntegerSamples_ : maxSamples_;
    if ((support & kFormatSupportMultisampleRenderTarget) && pow2 &&
        sampleCount <= static_cast<uint32_t>(most)) {
        *levels = 1;
    }
    return kOk;
}

HRESULT GlDevice::GetDeviceRemovedReason() {
    if (glGetGraphicsResetStatus && glGetGraphicsResetStatus() != GL_NO_ERROR) return kDeviceRemoved;
    return kOk;
}

HRESULT GlDevice::DoCreateBuffer(const BufferDesc& desc, const SubresourceData* initial, Buffer** out) {
    auto* b = new GlBuffer(this, desc);
    if (b->Staging()) {
        b->memory.assign(desc.byteWidth, 0);
        if (initial && initial->sysMem) memcpy(b->memory.data(), initial->sysMem, desc.byteWidth);
        *out = b;
        return kOk;
    }
    ClearGlErrors();
    b->serial = NextSerial();
    glGenBuffers(1, &b->name);
    glBindBuffer(GL_COPY_WRITE_BUFFER, b->name);
    const GLenum usage = desc.usage == Usage::Dynamic                  ? GL_STREAM_DRAW
                         : (desc.bindFlags & kBindConstantBuffer) != 0 ? GL_DYNAMIC_DRAW
                                                                       : GL_STATIC_DRAW;
    glBufferData(GL_COPY_WRITE_BUFFER, desc.byteWidth, initial ? initial->sysMem : nullptr, usage);
    const HRESULT hr = TakeGlError();
    if (Failed(hr)) {
        delete b; // no context slot can hold it yet
        return hr;
    }
    *out = b;
    return kOk;
}

HRESULT GlDevice::DoCreateTexture2D(const Texture2DDesc& desc, const SubresourceData* initial,
                                    Texture2D** out) {
    auto* t = new GlTexture(this, desc);
    uint32_t support = 0;
    if (!GlFormatOf(desc.format, &t->gl) || Failed(CheckFormatSupport(desc.format, &support))) {
        delete t;
        return kInvalidArg;
    }
    if (t->Multisampled()) {
        uint32_t quality = 0;
        CheckMultisampleQualityLevels(desc.format, desc.sampleCount, &quality);
        if (quality == 0 || t->Staging()) {
            delete t;
            return kInvalidArg;
        }
        ClearGlErrors();
        t->serial = NextSerial();
        glGenRenderbuffers(1, &t->renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, t->renderbuffer);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(desc.sampleCount),
                                         t->gl.internalFormat, static_cast<GLsizei>(desc.width),
                                         static_cast<GLsizei>(desc.height));
        const HRESULT hr = TakeGlError();
        if (Failed(hr)) {
            delete t;
            return hr;
        }
        *out = t;
        return kOk;
    }
    if (t->Staging()) {
        for (uint32_t level = 0; level < desc.mipLevels; ++level) {
            t->levels.emplace_back(size_t{t->Pitch(level)} * t->Rows(level));
            if (initial && initial[level].sysMem) {
                for (uint32_t r = 0; r < t->Rows(level); ++r) {
                    memcpy(t->levels[level].data() + size_t{r} * t->Pitch(level),
                           static_cast<const uint8_t*>(initial[level].sysMem) +
                               size_t{r} * initial[level].sysMemPitch,
                           t->Pitch(level));
                }
            }
        }
        *out = t;
        return kOk;
    }
    ClearGlErrors();
    t->serial = NextSerial();
    glGenTextures(1, &t->name);
    glActiveTexture(GL_TEXTURE0 + kScratchUnit);
    glBindTexture(GL_TEXTURE_2D, t->name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(desc.mipLevels - 1));
    for (uint32_t level = 0; level < desc.mipLevels; ++level) {
        const void* data = initial ? initial[level].sysMem : nullptr;
        if (t->gl.compressed) {
            const size_t size = size_t{t->Pitch(level)} * t->Rows(level);
            std::vector<uint8_t> zeros;
            if (!data) zeros.assign(size, 0);
            glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), t->gl.internalFormat,
                                   t->Width(level), t->Height(level), 0, static_cast<GLsizei>(size),
                                   data ? data : zeros.data());
            continue;
        }
        if (data) {
            glPixelStorei(GL_UNPACK_ROW_LENGTH,
                          static_cast<GLint>(initial[level].sysMemPitch / FormatBytes(desc.format)));
        }
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(t->gl.internalFormat),
                     t->Width(level), t->Height(level), 0, t->gl.format, t->gl.type, data);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    const HRESULT hr = TakeGlError();
    if (Failed(hr)) {
        delete t;
        return hr;
    }
    *out = t;
    return kOk;
}

HRESULT GlDevice::DoCreateShaderResourceView(Texture2D* t, const ViewDesc& d, ShaderResourceView** out) {
    *out = new GlSrv(this, t, d);
    return kOk;
}

HRESULT GlDevice::DoCreateRenderTargetView(Texture2D* t, const ViewDesc& d, RenderTargetView** out) {
    if (static_cast<GlTexture*>(t)->gl.depth) return kInvalidArg;
    *out = new GlRtv(this, t, d);
    return kOk;
}

HRESULT GlDevice::DoCreateDepthStencilView(Texture2D* t, const ViewDesc& d, DepthStencilView** out) {
    if (!static_cast<GlTexture*>(t)->gl.depth) return kInvalidArg;
    *out = new GlDsv(this, t, d);
    return kOk;
}

GLuint GlDevice::Compile(GLenum stage, const std::string& source, std::string* log) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    char info[1024] = "";
    glGetShaderInfoLog(shader, sizeof info, nullptr, info);
    if (log) *log = info;
    glDeleteShader(shader);
    return 0;
}

const AttributeNames* GlDevice::Reflect(const std::string& source) {
    auto found = reflections_.find(source);
    if (found != reflections_.end()) return found->second.get();
    auto names = std::make_unique<AttributeNames>(DeclaredInputs(source));
    // Locations follow the sorted names, so every program of this shader agrees with every layout
    // made against it.
    std::sort(names->begin(), names->end());
    return reflections_.emplace(source, std::move(names)).first->second.get();
}

void GlBindings::Copy(const ShaderSignature& signature) {
    for (uint32_t i = 0; i < signature.blockCount; ++i) {
        const ShaderBlockBinding& b = signature.blocks[i];
        blocks.push_back({b.name, b.slot, b.size});
    }
    for (uint32_t i = 0; i < signature.samplerCount; ++i) {
        samplers.push_back({signature.samplers[i].name, signature.samplers[i].slot});
    }
}

HRESULT GlDevice::DoCreateVertexShader(const void* bytecode, size_t length, const ShaderSignature* signature,
                                       VertexShader** out) {
    const std::string source(static_cast<const char*>(bytecode), length);
    std::string log;
    GLuint name = Compile(GL_VERTEX_SHADER, source, &log);
    if (!name) {
        fprintf(stderr, "GL vertex shader: %s\n", log.c_str());
        return kInvalidArg;
    }
    auto* vs = new GlVertexShader(this);
    vs->name = name;
    if (signature) {
        vs->bySignature = true;
        for (uint32_t i = 0; i < signature->inputCount; ++i) {
            vs->inputs.push_back(signature->inputs[i].semanticName +
                                 std::to_string(signature->inputs[i].semanticIndex));
        }
        vs->attributes = &vs->inputs;
        vs->bindings.Copy(*signature);
    } else {
        vs->attributes = Reflect(source);
    }
    *out = vs;
    return kOk;
}

HRESULT GlDevice::DoCreatePixelShader(const void* bytecode, size_t length, const ShaderSignature* signature,
                                      PixelShader** out) {
    std::string log;
    GLuint name = Compile(GL_FRAGMENT_SHADER, std::string(static_cast<const char*>(bytecode), length), &log);
    if (!name) {
        fprintf(stderr, "GL pixel shader: %s\n", log.c_str());
        return kInvalidArg;
    }
    auto* ps = new GlPixelShader(this);
    ps->name = name;
    if (signature) ps->bindings.Copy(*signature);
    *out = ps;
    return kOk;
}

HRESULT GlDevice::DoLinkShaders(VertexShader* vertexShader, PixelShader* pixelShader) {
    return Program(static_cast<GlVertexShader*>(vertexShader), static_cast<GlPixelShader*>(pixelShader))
               ? kOk
               : kInvalidArg;
}

HRESULT GlDevice::DoCreateInputLayout(const InputElementDesc* elements, uint32_t count, const void* bytecode,
                                      size_t length, InputLayout** out) {
    return MakeInputLayout(elements, count, *Reflect(std::string(static_cast<const char*>(bytecode), length)),
                           out);
}

HRESULT GlDevice::DoCreateInputLayoutFor(const InputElementDesc* elements, uint32_t count,
                                         VertexShader* shader, InputLayout** out) {
    return MakeInputLayout(elements, count, *static_cast<GlVertexShader*>(shader)->attributes, out);
}

HRESULT GlDevice::MakeInputLayout(const InputElementDesc* elements, uint32_t count,
                                  const AttributeNames& names, InputLayout** out) {
    auto* layout = new GlInputLayout(this);
    for (size_t location = 0; location < names.size(); ++location) {
        const InputElementDesc* match = nullptr;
        for (uint32_t i = 0; i < count && !match; ++i) {
            char name[128];
            snprintf(name, sizeof name, "%s%u", elements[i].semanticName ? elements[i].semanticName : "",
                     elements[i].semanticIndex);
            if (names[location] == name) match = &elements[i];
        }
        GlInputLayout::Attribute a{static_cast<GLuint>(location), 0, GL_FLOAT, false, false, 0};
        if (match) {
            a.offset = match->alignedByteOffset;
            switch (match->format) {
            case Format::R32_Float:
                a.components = 1;
                break;
            case Format::R32G32_Float:
                a.components = 2;
                break;
            case Format::R32G32B32_Float:
                a.components = 3;
                break;
            case Format::R32G32B32A32_Float:
                a.components = 4;
                break;
            case Format::R8G8B8A8_UNorm:
                a = {a.location, 4, GL_UNSIGNED_BYTE, true, false, a.offset};
                break;
            case Format::R8G8B8A8_UInt:
                a = {a.location, 4, GL_UNSIGNED_BYTE, false, true, a.offset};
                break;
            default:
                break;
            }
        }
        if (a.components == 0) {
            // An input the shader reads that no element feeds.
            delete layout;
            return kInvalidArg;
        }
        layout->attributes.push_back(a);
    }
    glGenVertexArrays(1, &layout->vao);
    *out = layout;
    return kOk;
}

HRESULT GlDevice::DoCreateBlendState(const BlendDesc& desc, BlendState** out) {
    *out = new GlBlend(this, desc);
    return kOk;
}

HRESULT GlDevice::DoCreateDepthStencilState(const DepthStencilDesc& desc, DepthStencilState** out) {
    *out = new GlDepthStencil(this, desc);
    return kOk;
}

HRESULT GlDevice::DoCreateRasterizerState(const RasterizerDesc& desc, RasterizerState** out) {
    *out = new GlRasterizer(this, desc);
    return kOk;
}

HRESULT GlDevice::DoCreateSamplerState(const SamplerDesc& desc, SamplerState** out) {
    auto* s = new GlSampler(this, desc);
    glGenSamplers(1, &s->name);
    ApplySampler(s->name, desc);
    *out = s;
    return kOk;
}

HRESULT GlDevice::DoCreateSwapChain(PlatformWindow* window, uint32_t width, uint32_t height,
                                    SwapChain** out) {
    auto* chain = new GlSwapChain(this, window);
    const HRESULT hr = chain->MakeBuffer(width, height);
    if (Failed(hr)) {
        chain->Release();
        return hr;
    }
    *out = chain;
    return kOk;
}

GLuint GlDevice::Program(GlVertexShader* vs, GlPixelShader* ps) {
    for (const ProgramEntry& p : programs_) {
        if (p.vs == vs && p.ps == ps) return p.program;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs->name);
    glAttachShader(program, ps->name);
    // A signature's inputs are placed by the shader's own layout qualifiers.
    for (size_t i = 0; !vs->bySignature && i < vs->attributes->size(); ++i) {
        glBindAttribLocation(program, static_cast<GLuint>(i), (*vs->attributes)[i].c_str());
    }
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[1024] = "";
        glGetProgramInfoLog(program, sizeof info, nullptr, info);
        fprintf(stderr, "GL program: %s\n", info);
        glDeleteProgram(program);
        program = 0;
    } else {
        GLint blocks = 0, uniforms = 0;
        glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
        for (GLint i = 0; i < blocks; ++i) {
            char name[128];
            glGetActiveUniformBlockName(program, static_cast<GLuint>(i), sizeof name, nullptr, name);
            const int vsSlot = SuffixSlot(name, "_vs"), psSlot = SuffixSlot(name, "_ps");
            if (vsSlot >= 0 && vsSlot < static_cast<int>(kConstantBufferSlots)) {
                glUniformBlockBinding(program, static_cast<GLuint>(i), static_cast<GLuint>(vsSlot));
            } else if (psSlot >= 0 && psSlot < static_cast<int>(kConstantBufferSlots)) {
                glUniformBlockBinding(program, static_cast<GLuint>(i),
                                      kPsConstantBase + static_cast<GLuint>(psSlot));
            }
        }
        glUseProgram(program);
        glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
        for (GLint i = 0; i < uniforms; ++i) {
            char name[128];
            GLint size;
            GLenum type;
            glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
            if (type != GL_SAMPLER_2D && type != GL_UNSIGNED_INT_SAMPLER_2D) continue;
            const int unit = SuffixSlot(name, "_t");
            if (unit >= 0 && unit < static_cast<int>(kResourceSlots)) {
                glUniform1i(glGetUniformLocation(program, name), unit);
            }
        }
        // The two stages' signatures; GL has one binding space, so the pixel stage's blocks sit
        // above the vertex stage's.
        if (!BindSignature(program, vs->bindings, 0) ||
            !BindSignature(program, ps->bindings, kPsConstantBase)) {
            fprintf(stderr, "GL program: a block or sampler does not fit its slot\n");
            glDeleteProgram(program);
            program = 0;
        }
    }
    programs_.push_back({vs, ps, program});
    return program;
}

bool GlDevice::BindSignature(GLuint program, const GlBindings& bindings, GLuint blockBase) {
    for (const GlBindings::Block& b : bindings.blocks) {
        const GLuint index = glGetUniformBlockIndex(program, b.name.c_str());
        if (index == GL_INVALID_INDEX) continue; // not used by the program
        GLint needed = 0;
        glGetActiveUniformBlockiv(program, index, GL_UNIFORM_BLOCK_DATA_SIZE, &needed);
        if (b.slot >= kConstantBufferSlots || needed < 0 || static_cast<uint32_t>(needed) > b.size)
            return false;
        glUniformBlockBinding(program, index, blockBase + b.slot);
    }
    for (const GlBindings::Sampler& sampler : bindings.samplers) {
        const GLint location = glGetUniformLocation(program, sampler.name.c_str());
        if (location < 0) continue;
        if (sampler.slot >= kResourceSlots) return false;
        glUniform1i(location, static_cast<GLint>(sampler.slot));
    }
    return true;
}

GLuint GlDevice::DrawFramebuffer(RenderTargetView* const* colours, DepthStencilView* depth) {
    const Texture2D* key[kRenderTargetSlots];
    for (uint32_t i = 0; i < kRenderTargetSlots; ++i)
        key[i] = colours[i] ? colours[i]->GetTexture() : nullptr;
    const Texture2D* depthKey = depth ? depth->GetTexture() : nullptr;
    for (const FramebufferEntry& f : framebuffers_) {
        if (memcmp(f.colours, key, sizeof key) == 0 && f.depth == depthKey) return f.fbo;
    }
    FramebufferEntry entry{};
    memcpy(entry.colours, key, sizeof key);
    entry.depth = depthKey;
    glGenFramebuffers(1, &entry.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, entry.fbo);
    GLenum buffers[kRenderTargetSlots];
    for (uint32_t i = 0; i < kRenderTargetSlots; ++i) {
        buffers[i] = key[i] ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
        if (key[i]) {
            AttachTexture(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i,
                          static_cast<const GlTexture*>(key[i]), 0);
        }
    }
    if (depthKey) {
        AttachTexture(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT,
                      static_cast<const GlTexture*>(depthKey), 0);
    }
    glDrawBuffers(kRenderTargetSlots, buffers);
    framebuffers_.push_back(entry);
    return entry.fbo;
}

void GlDevice::DoForget(DeviceChild* object) {
    std::erase_if(programs_, [&](const ProgramEntry& p) {
        if (p.vs != object && p.ps != object) return false;
        if (p.program) glDeleteProgram(p.program);
        return true;
    });
    std::erase_if(framebuffers_, [&](const FramebufferEntry& f) {
        bool uses = f.depth == object;
        for (const Texture2D* c : f.colours) uses |= c == object;
        if (uses) glDeleteFramebuffers(1, &f.fbo);
        return uses;
    });
}

// ---- Making a device ----

} // namespace gpu::gl

namespace gpu {

HRESULT GlDevice_Create(PlatformWindow* window, Device** out, std::string* why) {
    using namespace gl;
    *out = nullptr;
    Surface* surface = window && window->NativeHandle() ? Surface_CreateForWindow(window, why)
                                                        : Surface_CreateOffscreen(why);
    if (!surface) return kFail;
    std::string missing;
    if (!Api_Load(surface->GetProc(), &missing)) {
        *why = "OpenGL lacks " + missing;
        delete surface;
        return kFail;
    }
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Clip control keeps Direct3D's row order and depth range: core from 4.5, else an extension.
    if (major * 10 + minor < 33 || (major * 10 + minor < 45 && !HasExtension("GL_ARB_clip_control"))) {
        *why = "OpenGL " + std::to_string(major) + "." + std::to_string(minor) + " without clip control";
        delete surface;
        return kFail;
    }
    std::string description = std::string("OpenGL ") +
                              reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
                              reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    surface->SetSwapInterval(0);
    *out = new GlDevice(surface, std::move(description));
    return kOk;
}

} // namespace gpu
