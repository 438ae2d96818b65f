#include "platform/gpu/gl/gl_device.h"

#include "platform/window/display_mode.h"
#include "platform/window/window.h"

#include <algorithm>
#include <cstring>

namespace gpu::gl {
namespace {

GLenum BlendOf(Blend b) {
    switch (b) {
    case Blend::Zero:
        return GL_ZERO;
    case Blend::One:
        return GL_ONE;
    case Blend::SrcColor:
        return GL_SRC_COLOR;
    case Blend::InvSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case Blend::SrcAlpha:
        return GL_SRC_ALPHA;
    case Blend::InvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case Blend::DestAlpha:
        return GL_DST_ALPHA;
    case Blend::InvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case Blend::DestColor:
        return GL_DST_COLOR;
    case Blend::InvDestColor:
        return GL_ONE_MINUS_DST_COLOR;
    case Blend::SrcAlphaSat:
        return GL_SRC_ALPHA_SATURATE;
    case Blend::BlendFactor:
        return GL_CONSTANT_COLOR;
    case Blend::InvBlendFactor:
        return GL_ONE_MINUS_CONSTANT_COLOR;
    }
    return GL_ONE;
}

GLenum BlendOpOf(BlendOp op) {
    switch (op) {
    case BlendOp::Subtract:
        return GL_FUNC_SUBTRACT;
    case BlendOp::RevSubtract:
        return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOp::Min:
        return GL_MIN;
    case BlendOp::Max:
        return GL_MAX;
    case BlendOp::Add:
        break;
    }
    return GL_FUNC_ADD;
}

GLenum CompareOf(Comparison c) {
    return GL_NEVER + (static_cast<GLenum>(c) - 1); // GL's comparisons run in the same order
}

GLenum StencilOpOf(StencilOp op) {
    switch (op) {
    case StencilOp::Zero:
        return GL_ZERO;
    case StencilOp::Replace:
        return GL_REPLACE;
    case StencilOp::IncrSat:
        return GL_INCR;
    case StencilOp::DecrSat:
        return GL_DECR;
    case StencilOp::Invert:
        return GL_INVERT;
    case StencilOp::Incr:
        return GL_INCR_WRAP;
    case StencilOp::Decr:
        return GL_DECR_WRAP;
    case StencilOp::Keep:
        break;
    }
    return GL_KEEP;
}

GLenum ModeOf(Topology t) {
    switch (t) {
    case Topology::PointList:
        return GL_POINTS;
    case Topology::LineList:
        return GL_LINES;
    case Topology::LineStrip:
        return GL_LINE_STRIP;
    case Topology::TriangleList:
        return GL_TRIANGLES;
    case Topology::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    case Topology::Undefined:
        break;
    }
    return GL_NONE;
}

// Direct3D keeps a D24S8 texel as depth in the low 24 bits and stencil in the top 8; GL packs depth
// in the top 24.
uint32_t ToD3dDepthStencil(uint32_t gl) {
    return (gl >> 8) | (gl << 24);
}
uint32_t ToGlDepthStencil(uint32_t d3d) {
    return (d3d << 8) | (d3d >> 24);
}

void CopyRows(uint8_t* to, uint32_t toPitch, const uint8_t* from, uint32_t fromPitch, uint32_t bytes,
              uint32_t rows) {
    for (uint32_t r = 0; r < rows; ++r) memcpy(to + size_t{r} * toPitch, from + size_t{r} * fromPitch, bytes);
}

} // namespace

HRESULT GlContext::Map(Resource* resource, uint32_t subresource, MapKind kind, uint32_t,
                       MappedSubresource* out) {
    *out = {};
    if (resource->Kind() == ResourceKind::Buffer) {
        auto* b = static_cast<GlBuffer*>(resource);
        out->rowPitch = out->depthPitch = b->Desc().byteWidth;
        if (b->Staging()) {
            out->data = b->memory.data();
            return kOk;
        }
        if (b->Desc().usage != Usage::Dynamic ||
            (kind != MapKind::WriteDiscard && kind != MapKind::WriteNoOverwrite)) {
            return kInvalidArg;
        }
        // Discard orphans the storage (draws already issued keep reading the old one); no-overwrite
        // skips the wait for the GPU, which never reads the parts about to be written.
        const GLbitfield access =
            GL_MAP_WRITE_BIT |
            (kind == MapKind::WriteDiscard ? GL_MAP_INVALIDATE_BUFFER_BIT : GL_MAP_UNSYNCHRONIZED_BIT);
        ClearGlErrors();
        glBindBuffer(GL_COPY_WRITE_BUFFER, b->name);
        out->data = glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, b->Desc().byteWidth, access);
        if (!out->data) {
            const HRESULT hr = TakeGlError();
            return Failed(hr) ? hr : kInvalidCall;
        }
        ++(kind == MapKind::WriteDiscard ? stats_->mapsDiscard : stats_->mapsNoOverwrite);
        return kOk;
    }
    auto* t = static_cast<GlTexture*>(resource);
    if (!t->Staging() || subresource >= t->levels.size()) return kInvalidArg;
    out->data = t->levels[subresource].data();
    out->rowPitch = t->Pitch(subresource);
    out->depthPitch = static_cast<uint32_t>(t->levels[subresource].size());
    return kOk;
}

void GlContext::Unmap(Resource* resource, uint32_t) {
    if (resource->Kind() != ResourceKind::Buffer) return;
    auto* b = static_cast<GlBuffer*>(resource);
    if (b->Staging()) return;
    glBindBuffer(GL_COPY_WRITE_BUFFER, b->name);
    glUnmapBuffer(GL_COPY_WRITE_BUFFER);
}

void GlContext::UploadTexture(GlTexture* t, uint32_t level, const Box& box, const void* data,
                              uint32_t rowPitch) {
    const uint32_t right = std::min(box.right, t->Width(level)),
                   bottom = std::min(box.bottom, t->Height(level));
    if (box.left >= right || box.top >= bottom) return;
    glActiveTexture(GL_TEXTURE0 + kScratchUnit);
    glBindTexture(GL_TEXTURE_2D, t->name);
    const GLint l = static_cast<GLint>(level);
    if (t->gl.compressed) {
        // One row of 4x4 blocks at a time, so the source pitch may be anything.
        const uint32_t blockBytes = FormatBytes(t->Desc().format);
        const uint32_t rowBytes = std::max(1u, (right - box.left + 3) / 4) * blockBytes;
        const auto* from = static_cast<const uint8_t*>(data);
        for (uint32_t y = box.top; y < bottom; y += 4, from += rowPitch) {
            glCompressedTexSubImage2D(GL_TEXTURE_2D, l, static_cast<GLint>(box.left), static_cast<GLint>(y),
                                      static_cast<GLsizei>(right - box.left),
                                      static_cast<GLsizei>(std::min(4u, bottom - y)), t->gl.internalFormat,
                                      static_cast<GLsizei>(rowBytes), from);
        }
        return;
    }
    const uint32_t w = right - box.left, h = bottom - box.top;
    std::vector<uint32_t> depth;
    if (t->gl.depth) {
        // Direct3D's depth-stencil words in GL's order.
        depth.resize(size_t{w} * h);
        for (uint32_t y = 0; y < h; ++y) {
            const auto* from = static_cast<const uint8_t*>(data) + size_t{y} * rowPitch;
            for (uint32_t x = 0; x < w; ++x) {
                uint32_t word;
                memcpy(&word, from + size_t{x} * 4, 4);
                depth[size_t{y} * w + x] = ToGlDepthStencil(word);
            }
        }
        data = depth.data();
        rowPitch = w * 4;
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(rowPitch / FormatBytes(t->Desc().format)));
    glTexSubImage2D(GL_TEXTURE_2D, l, static_cast<GLint>(box.left), static_cast<GLint>(box.top),
                    static_cast<GLsizei>(w), static_cast<GLsizei>(h), t->gl.format, t->gl.type, data);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void GlContext::ReadTexture(GlTexture* source, uint32_t level, const Box& box, uint8_t* out,
                            uint32_t outPitch) {
    const uint32_t bpp = FormatBytes(source->Desc().format);
    const GLenum attachment = source->gl.depth ? GL_DEPTH_STENCIL_ATTACHMENT : GL_COLOR_ATTACHMENT0;
    const GLenum other = source->gl.depth ? GL_COLOR_ATTACHMENT0 : GL_DEPTH_STENCIL_ATTACHMENT;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, device_->ScratchReadFramebuffer());
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, other, GL_TEXTURE_2D, 0, 0);
    AttachTexture(GL_READ_FRAMEBUFFER, attachment, source, static_cast<GLint>(level));
    glReadBuffer(source->gl.depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(outPitch / bpp));
    const uint32_t w = box.right - box.left, h = box.bottom - box.top;
    glReadPixels(static_cast<GLint>(box.left), static_cast<GLint>(box.top), static_cast<GLsizei>(w),
                 static_cast<GLsizei>(h), source->gl.format, source->gl.type, out);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
    if (!source->gl.depth) return;
    for (uint32_t r = 0; r < h; ++r) {
        auto* row = reinterpret_cast<uint32_t*>(out + size_t{r} * outPitch);
        for (uint32_t i = 0; i < w; ++i) row[i] = ToD3dDepthStencil(row[i]);
    }
}

void GlContext::UpdateSubresource(Resource* resource, uint32_t subresource, const Box* box, const void* data,
                                  uint32_t rowPitch, uint32_t) {
    if (resource->Kind() == ResourceKind::Buffer) {
        auto* b = static_cast<GlBuffer*>(resource);
        const uint32_t left = box ? box->left : 0;
        const uint32_t right = std::min(box ? box->right : b->Desc().byteWidth, b->Desc().byteWidth);
        if (left >= right) return;
        if (b->Desc().bindFlags & kBindConstantBuffer) ++stats_->constantUploads;
        if (b->Staging()) {
            memcpy(b->memory.data() + left, data, right - left);
            return;
        }
        glBindBuffer(GL_COPY_WRITE_BUFFER, b->name);
        glBufferSubData(GL_COPY_WRITE_BUFFER, left, right - left, data);
        return;
    }
    auto* t = static_cast<GlTexture*>(resource);
    if (subresource >= t->Desc().mipLevels) return;
    const Box whole{0, 0, 0, t->Width(subresource), t->Height(subresource), 1};
    const Box& b = box ? *box : whole;
    if (!t->Staging()) {
        UploadTexture(t, subresource, b, data, rowPitch);
        return;
    }
    const uint32_t bpp = FormatBytes(t->Desc().format);
    const uint32_t right = std::min(b.right, t->Width(subresource)),
                   bottom = std::min(b.bottom, t->Height(subresource));
    if (b.left >= right || b.top >= bottom || t->gl.compressed) return;
    CopyRows(t->levels[subresource].data() + size_t{b.top} * t->Pitch(subresource) + b.left * bpp,
             t->Pitch(subresource), static_cast<const uint8_t*>(data), rowPitch, (right - b.left) * bpp,
             bottom - b.top);
}

void GlContext::CopyResource(Resource* destination, Resource* source) {
    if (destination->Kind() == ResourceKind::Buffer) {
        CopySubresourceRegion(destination, 0, 0, 0, 0, source, 0, nullptr);
        return;
    }
    auto* s = static_cast<GlTexture*>(source);
    const uint32_t levels =
        std::min(s->Desc().mipLevels, static_cast<GlTexture*>(destination)->Desc().mipLevels);
    for (uint32_t level = 0; level < levels; ++level) {
        CopySubresourceRegion(destination, level, 0, 0, 0, source, level, nullptr);
    }
}

void GlContext::CopySubresourceRegion(Resource* destination, uint32_t dstLevel, uint32_t x, uint32_t y,
                                      uint32_t, Resource* source, uint32_t srcLevel, const Box* box) {
    if (destination->Kind() == ResourceKind::Buffer) {
        auto* d = static_cast<GlBuffer*>(destination);
        auto* s = static_cast<GlBuffer*>(source);
        const uint32_t left = box ? box->left : 0;
        const uint32_t right = std::min(box ? box->right : s->Desc().byteWidth, s->Desc().byteWidth);
        if (left >= right || x + (right - left) > d->Desc().byteWidth) return;
        const GLsizeiptr size = right - left;
        if (d->Staging() && s->Staging()) {
            memcpy(d->memory.data() + x, s->memory.data() + left, size);
        } else if (d->Staging()) {
            glBindBuffer(GL_COPY_READ_BUFFER, s->name);
            glGetBufferSubData(GL_COPY_READ_BUFFER, left, size, d->memory.data() + x);
        } else if (s->Staging()) {
            glBindBuffer(GL_COPY_WRITE_BUFFER, d->name);
            glBufferSubData(GL_COPY_WRITE_BUFFER, x, size, s->memory.data() + left);
        } else {
            glBindBuffer(GL_COPY_READ_BUFFER, s->name);
            glBindBuffer(GL_COPY_WRITE_BUFFER, d->name);
            glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, left, x, size);
        }
        return;
    }
    auto* d = static_cast<GlTexture*>(destination);
    auto* s = static_cast<GlTexture*>(source);
    if (dstLevel >= d->Desc().mipLevels || srcLevel >= s->Desc().mipLevels || s->gl.compressed) return;
    Box b = box ? *box : Box{0, 0, 0, s->Width(srcLevel), s->Height(srcLevel), 1};
    b.right = std::min(
        {b.right, s->Width(srcLevel), b.left + d->Width(dstLevel) - std::min(x, d->Width(dstLevel))});
    b.bottom = std::min(
        {b.bottom, s->Height(srcLevel), b.top + d->Height(dstLevel) - std::min(y, d->Height(dstLevel))});
    if (b.left >= b.right || b.top >= b.bottom) return;
    const uint32_t bpp = FormatBytes(s->Desc().format);
    const uint32_t w = b.right - b.left, h = b.bottom - b.top;
    if (d->Staging() && s->Staging()) {
        CopyRows(d->levels[dstLevel].data() + size_t{y} * d->Pitch(dstLevel) + x * bpp, d->Pitch(dstLevel),
                 s->levels[srcLevel].data() + size_t{b.top} * s->Pitch(srcLevel) + b.left * bpp,
                 s->Pitch(srcLevel), w * bpp, h);
    } else if (d->Staging()) {
        ReadTexture(s, srcLevel, b, d->levels[dstLevel].data() + size_t{y} * d->Pitch(dstLevel) + x * bpp,
                    d->Pitch(dstLevel));
    } else if (s->Staging()) {
        UploadTexture(d, dstLevel, Box{x, y, 0, x + w, y + h, 1},
                      s->levels[srcLevel].data() + size_t{b.top} * s->Pitch(srcLevel) + b.left * bpp,
                      s->Pitch(srcLevel));
    } else if (!s->gl.depth) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, device_->ScratchReadFramebuffer());
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s->name,
                               static_cast<GLint>(srcLevel));
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glActiveTexture(GL_TEXTURE0 + kScratchUnit);
        glBindTexture(GL_TEXTURE_2D, d->name);
        glCopyTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(dstLevel), static_cast<GLint>(x),
                            static_cast<GLint>(y), static_cast<GLint>(b.left), static_cast<GLint>(b.top),
                            static_cast<GLsizei>(w), static_cast<GLsizei>(h));
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    }
}

void GlContext::ResolveSubresource(Resource* destination, uint32_t, Resource* source, uint32_t, Format) {
    if (destination->Kind() != ResourceKind::Texture2D || source->Kind() != ResourceKind::Texture2D) return;
    auto* d = static_cast<GlTexture*>(destination);
    auto* s = static_cast<GlTexture*>(source);
    if (d->Staging() || s->Staging() || d->Multisampled() || s->gl.depth != d->gl.depth) return;
    const GLenum attachment = s->gl.depth ? GL_DEPTH_STENCIL_ATTACHMENT : GL_COLOR_ATTACHMENT0;
    const GLbitfield mask = s->gl.depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : GL_COLOR_BUFFER_BIT;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, device_->ScratchReadFramebuffer());
    AttachTexture(GL_READ_FRAMEBUFFER, attachment, s, 0);
    glReadBuffer(s->gl.depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, device_->ScratchDrawFramebuffer());
    AttachTexture(GL_DRAW_FRAMEBUFFER, attachment, d, 0);
    const GLenum buffer = s->gl.depth ? GL_NONE : GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &buffer);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const GLint w = static_cast<GLint>(std::min(s->Desc().width, d->Desc().width));
    const GLint h = static_cast<GLint>(std::min(s->Desc().height, d->Desc().height));
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, mask, GL_NEAREST);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
    Disturbed(PipelineState::kDirtyTargets | PipelineState::kDirtyRasterizer | PipelineState::kDirtyBlend);
}

void GlContext::ClearRenderTargetView(RenderTargetView* view, const float rgba[4]) {
    auto* rtv = static_cast<GlRtv*>(view);
    auto* t = static_cast<GlTexture*>(rtv->GetTexture());
    ++stats_->clears;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, rtv->Framebuffer(t, false));
    const GLenum buffer = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &buffer);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (t->gl.format == GL_RGBA_INTEGER) {
        const GLuint values[4] = {static_cast<GLuint>(rgba[0]), static_cast<GLuint>(rgba[1]),
                                  static_cast<GLuint>(rgba[2]), static_cast<GLuint>(rgba[3])};
        glClearBufferuiv(GL_COLOR, 0, values);
    } else {
        glClearBufferfv(GL_COLOR, 0, rgba);
    }
    Disturbed(PipelineState::kDirtyTargets | PipelineState::kDirtyRasterizer | PipelineState::kDirtyBlend);
}

void GlContext::ClearDepthStencilView(DepthStencilView* view, uint32_t flags, float depth, uint8_t stencil) {
    auto* dsv = static_cast<GlDsv*>(view);
    ++stats_->clears;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER,
                      dsv->Framebuffer(static_cast<GlTexture*>(dsv->GetTexture()), true));
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    const GLint s = stencil;
    if ((flags & kClearDepth) && (flags & kClearStencil)) {
        glClearBufferfi(GL_DEPTH_STENCIL, 0, depth, s);
    } else if (flags & kClearDepth) {
        glClearBufferfv(GL_DEPTH, 0, &depth);
    } else if (flags & kClearStencil) {
        glClearBufferiv(GL_STENCIL, 0, &s);
    }
    Disturbed(PipelineState::kDirtyTargets | PipelineState::kDirtyRasterizer |
              PipelineState::kDirtyDepthStencil);
}

void GlContext::Flush() {
    glFlush();
}

void GlContext::Finish() {
    glFinish();
}

bool GlContext::ApplyTargets() {
    if (!(state_.dirty & PipelineState::kDirtyTargets)) return true;
    bool any = state_.depthStencil != nullptr;
    for (RenderTargetView* v : state_.renderTargets) any |= v != nullptr;
    if (!any) return false; // nothing to draw into
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER,
                      device_->DrawFramebuffer(state_.renderTargets, state_.depthStencil));
    state_.dirty &= ~PipelineState::kDirtyTargets;
    return true;
}

bool GlContext::ApplyProgram() {
    if (!(state_.dirty & PipelineState::kDirtyShaders)) return true;
    auto* vs = static_cast<GlVertexShader*>(state_.vertexShader);
    auto* ps = static_cast<GlPixelShader*>(state_.pixelShader);
    if (!vs || !ps) return false;
    const GLuint program = device_->Program(vs, ps);
    if (!program) return false;
    glUseProgram(program);
    state_.dirty &= ~PipelineState::kDirtyShaders;
    return true;
}

void GlContext::ApplyBlend() {
    static const BlendDesc kDefault;
    const BlendDesc& d = state_.blendState ? state_.blendState->GetDesc() : kDefault;
    const RenderTargetBlendDesc& rt = d.renderTarget[0];
    if (rt.blendEnable) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(BlendOf(rt.srcBlend), BlendOf(rt.destBlend), BlendOf(rt.srcBlendAlpha),
                            BlendOf(rt.destBlendAlpha));
        glBlendEquationSeparate(BlendOpOf(rt.blendOp), BlendOpOf(rt.blendOpAlpha));
    } else {
        glDisable(GL_BLEND);
    }
    const uint8_t m = rt.renderTargetWriteMask;
    glColorMask((m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0);
    glBlendColor(state_.blendFactor[0], state_.blendFactor[1], state_.blendFactor[2], state_.blendFactor[3]);
}

void GlContext::ApplyDepthStencil() {
    static const DepthStencilDesc kDefault;
    const DepthStencilDesc& d = state_.depthStencilState ? state_.depthStencilState->GetDesc() : kDefault;
    if (d.depthEnable) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(d.depthWriteAll ? GL_TRUE : GL_FALSE);
    glDepthFunc(CompareOf(d.depthFunc));
    if (!d.stencilEnable) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    const GLint ref = static_cast<GLint>(state_.stencilRef & 0xFF);
    const DepthStencilOpDesc* faces[2] = {&d.frontFace, &d.backFace};
    const GLenum glFaces[2] = {GL_FRONT, GL_BACK};
    for (int i = 0; i < 2; ++i) {
        glStencilFuncSeparate(glFaces[i], CompareOf(faces[i]->stencilFunc), ref, d.stencilReadMask);
        glStencilOpSeparate(glFaces[i], StencilOpOf(faces[i]->stencilFailOp),
                            StencilOpOf(faces[i]->stencilDepthFailOp), StencilOpOf(faces[i]->stencilPassOp));
    }
    glStencilMask(d.stencilWriteMask);
}

void GlContext::ApplyRasterizer() {
    static const RasterizerDesc kDefault;
    const RasterizerDesc& d = state_.rasterizerState ? state_.rasterizerState->GetDesc() : kDefault;
    glPolygonMode(GL_FRONT_AND_BACK, d.fillMode == FillMode::Wireframe ? GL_LINE : GL_FILL);
    if (d.cullMode == CullMode::None) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(d.cullMode == CullMode::Front ? GL_FRONT : GL_BACK);
    }
    // Clip control's upper-left origin keeps the winding as seen on screen.
    glFrontFace(d.frontCounterClockwise ? GL_CCW : GL_CW);
    if (d.depthClipEnable) {
        glDisable(GL_DEPTH_CLAMP);
    } else {
        glEnable(GL_DEPTH_CLAMP);
    }
    if (d.scissorEnable) {
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

void GlContext::DoDraw(uint32_t vertexCount, uint32_t startVertex) {
    const GLenum mode = ModeOf(state_.topology);
    auto* layout = static_cast<GlInputLayout*>(state_.inputLayout);
    auto* buffer = static_cast<GlBuffer*>(state_.vertexBuffers[0]);
    if (vertexCount == 0 || mode == GL_NONE || !layout || !buffer || buffer->Staging()) return;
    if (!ApplyTargets() || !ApplyProgram()) return;
    const uint32_t dirty = state_.dirty;
    if (dirty & PipelineState::kDirtyVsConstants) {
        for (uint32_t i = 0; i < kConstantBufferSlots; ++i) {
            auto* b = static_cast<GlBuffer*>(state_.vsConstants[i]);
            const uint64_t serial = b ? b->serial : 0;
            if (boundUniform_[i] == serial) continue;
            glBindBufferBase(GL_UNIFORM_BUFFER, i, b ? b->name : 0);
            boundUniform_[i] = serial;
        }
    }
    if (dirty & PipelineState::kDirtyPsConstants) {
        for (uint32_t i = 0; i < kConstantBufferSlots; ++i) {
            auto* b = static_cast<GlBuffer*>(state_.psConstants[i]);
            const uint64_t serial = b ? b->serial : 0;
            if (boundUniform_[kPsConstantBase + i] == serial) continue;
            glBindBufferBase(GL_UNIFORM_BUFFER, kPsConstantBase + i, b ? b->name : 0);
            boundUniform_[kPsConstantBase + i] = serial;
        }
    }
    if (dirty & PipelineState::kDirtyResources) {
        for (uint32_t i = 0; i < kResourceSlots; ++i) {
            auto* t = state_.psResources[i] ? static_cast<GlTexture*>(state_.psResources[i]->GetTexture())
                                            : nullptr;
            const uint64_t serial = t ? t->serial : 0;
            if (boundTexture_[i] == serial) continue;
            glActiveTexture(GL_TEXTURE0 + i);
            glBindTexture(GL_TEXTURE_2D, t ? t->name : 0);
            boundTexture_[i] = serial;
        }
    }
    if (dirty & PipelineState::kDirtySamplers) {
        for (uint32_t i = 0; i < kSamplerSlots; ++i) {
            auto* s = static_cast<GlSampler*>(state_.psSamplers[i]);
            glBindSampler(i, s ? s->name : device_->DefaultSampler());
        }
    }
    if (dirty & PipelineState::kDirtyBlend) ApplyBlend();
    if (dirty & PipelineState::kDirtyDepthStencil) ApplyDepthStencil();
    if (dirty & PipelineState::kDirtyRasterizer) ApplyRasterizer();
    if (dirty & PipelineState::kDirtyViewport) {
        const Viewport& v = state_.viewport;
        glViewport(static_cast<GLint>(v.topLeftX), static_cast<GLint>(v.topLeftY),
                   static_cast<GLsizei>(v.width), static_cast<GLsizei>(v.height));
        glDepthRange(v.minDepth, v.maxDepth);
    }
    if (dirty & PipelineState::kDirtyScissor) {
        const Rect& r = state_.scissor;
        glScissor(r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top));
    }

    if (vao_ != layout->vao) {
        glBindVertexArray(layout->vao);
        vao_ = layout->vao;
    }
    // A byte offset of whole vertices becomes the first vertex, so the attribute pointers stay put
    // while the batch appends to one buffer.
    const uint32_t stride = state_.strides[0], offset = state_.offsets[0];
    uint32_t base = offset, first = startVertex;
    if (stride && offset % stride == 0) {
        base = 0;
        first += offset / stride;
    }
    if (layout->specifiedBuffer != buffer->serial || layout->specifiedStride != stride ||
        layout->specifiedBase != base) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer->name);
        for (const GlInputLayout::Attribute& a : layout->attributes) {
            glEnableVertexAttribArray(a.location);
            const void* at = reinterpret_cast<const void*>(static_cast<uintptr_t>(base + a.offset));
            if (a.integer) {
                glVertexAttribIPointer(a.location, a.components, a.type, static_cast<GLsizei>(stride), at);
            } else {
                glVertexAttribPointer(a.location, a.components, a.type, a.normalised,
                                      static_cast<GLsizei>(stride), at);
            }
        }
        layout->specifiedBuffer = buffer->serial;
        layout->specifiedStride = stride;
        layout->specifiedBase = base;
    }
    state_.dirty = 0;
    glDrawArrays(mode, static_cast<GLint>(first), static_cast<GLsizei>(vertexCount));
}

// ---- Swap chain ----

GlSwapChain::GlSwapChain(GlDevice* device, PlatformWindow* window)
    : SwapChain(device), device_(device), window_(window) {}

GlSwapChain::~GlSwapChain() {
    if (readFbo_) glDeleteFramebuffers(1, &readFbo_);
    SafeRelease(buffer_);
    delete output_;
}

HRESULT GlSwapChain::MakeBuffer(uint32_t width, uint32_t height) {
    SafeRelease(buffer_);
    Texture2DDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = Format::R8G8B8A8_UNorm;
    desc.bindFlags = kBindRenderTarget | kBindShaderResource;
    Texture2D* texture = nullptr;
    const HRESULT hr = device_->CreateTexture2D(desc, nullptr, &texture);
    buffer_ = static_cast<GlTexture*>(texture);
    if (!readFbo_) glGenFramebuffers(1, &readFbo_);
    if (buffer_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, buffer_->name, 0);
    }
    return hr;
}

HRESULT GlSwapChain::ResizeBuffers(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return kInvalidArg;
    return MakeBuffer(width, height);
}

HRESULT GlSwapChain::GetContainingOutput(Output** out) {
    *out = nullptr;
    if (!HasWindow()) return kFail;
    if (!output_) output_ = new Output(platform::Display_GetModeRefreshRate(window_));
    *out = output_;
    return kOk;
}

bool GlSwapChain::HasWindow() const {
    return window_ && window_ == device_->GetSurface()->Window();
}

HRESULT GlSwapChain::DoPresent(uint32_t syncInterval, uint32_t) {
    ++device_->Counters().presents;
    Surface* surface = device_->GetSurface();
    if (!HasWindow() || !buffer_) return kOk;
    int width = 0, height = 0;
    window_->GetClientSize(&width, &height);
    const GLint w = static_cast<GLint>(buffer_->Desc().width), h = static_cast<GLint>(buffer_->Desc().height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    // The window's framebuffer has its row 0 at the bottom: the copy turns the rows over.
    glBlitFramebuffer(0, 0, w, h, 0, height, width, 0, GL_COLOR_BUFFER_BIT,
                      w == width && h == height ? GL_NEAREST : GL_LINEAR);
    if (swapInterval_ != static_cast<int>(syncInterval)) {
        swapInterval_ = static_cast<int>(syncInterval);
        surface->SetSwapInterval(swapInterval_);
    }
    surface->Swap();
    static_cast<GlContext*>(device_->GetImmediateContext())
        ->Disturbed(PipelineState::kDirtyTargets | PipelineState::kDirtyRasterizer);
    return TakeGlError();
}

} // namespace gpu::gl
