// Copies between memory and textures: reading rectangles and depth back, writing rectangles and
// depth, re-uploading pixel memory, and drawing one texture's rectangle into the current target.
#include "gfx/texture.h"

#include "base/memory_manager.h"
#include "gfx/check_hresult.h"
#include "gfx/display.h"
#include "gfx/matrix_set.h"
#include "gfx/render_targets.h"
#include "gfx/texture_internal.h"
#include "gfx/vertex_builder.h"
#include "platform/gpu/gpu.h"

#include <algorithm>
#include <cstring>

using namespace texture_detail;

namespace {

// The part of (x, y, width, height) inside the texture, in 64 bits so no sum can wrap.
struct Clip {
    int64_t left, top, right, bottom;
    bool Empty() const { return left >= right || top >= bottom; }
    bool Whole(int64_t x, int64_t y, int64_t w, int64_t h) const {
        return left == x && top == y && right == x + w && bottom == y + h;
    }
};

Clip ClipTo(const GRTexture* t, int x, int y, int width, int height) {
    return {std::max<int64_t>(x, 0), std::max<int64_t>(y, 0), std::min<int64_t>(int64_t(x) + width, t->width),
            std::min<int64_t>(int64_t(y) + height, t->height)};
}

// A staging texture of the format for the CPU to read (and write).
gpu::Texture2D* MakeStaging(uint32_t width, uint32_t height, gpu::Format format, uint32_t access, int line) {
    gpu::Texture2DDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.usage = gpu::Usage::Staging;
    desc.cpuAccessFlags = access;
    gpu::Texture2D* staging = nullptr;
    CheckHResult(GR_D3D_Device->CreateTexture2D(desc, nullptr, &staging), "GR_D3D_Device->CreateTexture2D",
                 kFunctionsSource, line);
    return staging;
}

// The record's main texture when it can be read: made, current and single-sampled.
gpu::Texture2D* Readable(GRTexture* texture) {
    GR_Texture_EnsureGPU(texture, true, -1, nullptr, 0, 0);
    const GRTextureD3D* record = texture->d3d;
    if (!record || !record->texture || record->desc.sampleCount > 1) return nullptr;
    return record->texture;
}

} // namespace

uint8_t* GR_Texture_ReadRect(GRTexture* texture, int x, int y, int width, int height) {
    if (!texture || !GR_D3D_Device || width <= 0 || height <= 0) return nullptr;
    VertexBuilder_Flush();
    const Clip clip = ClipTo(texture, x, y, width, height);
    if (clip.Empty()) return nullptr;
    gpu::Texture2D* source = Readable(texture);
    if (!source) return nullptr;
    // The staging texture holds only the visible part: a rectangle far larger than the texture
    // costs no more than the texture.
    const uint32_t w = uint32_t(clip.right - clip.left), h = uint32_t(clip.bottom - clip.top);
    gpu::Texture2D* staging = MakeStaging(w, h, texture->d3d->desc.format, gpu::kCpuAccessRead, 230);
    if (!staging) return nullptr;
    const gpu::Box box{uint32_t(clip.left),  uint32_t(clip.top),    0,
                       uint32_t(clip.right), uint32_t(clip.bottom), 1};
    GR_D3D_Context->CopySubresourceRegion(staging, 0, 0, 0, 0, source, 0, &box);
    gpu::MappedSubresource mapped;
    const gpu::HRESULT hr = GR_D3D_Context->Map(staging, 0, gpu::MapKind::Read, 0, &mapped);
    CheckHResult(hr, "GR_D3D_Context->Map", kFunctionsSource, 247);
    uint8_t* result = nullptr;
    if (!gpu::Failed(hr)) {
        const uint64_t bpp = Texture_BytesPerPixel(texture->format);
        uint64_t bytes; // w x h fits 62 bits; times the texel size may not fit 64
        const bool overflow = __builtin_mul_overflow(uint64_t(width) * uint64_t(height), bpp, &bytes);
        result = overflow ? nullptr : static_cast<uint8_t*>(MemMgr_Alloc(bytes));
        for (uint32_t row = 0; result && row < h; ++row) {
            memcpy(result + (uint64_t(clip.top - y + row) * uint64_t(width) + uint64_t(clip.left - x)) * bpp,
                   static_cast<const uint8_t*>(mapped.data) + uint64_t(row) * mapped.rowPitch, w * bpp);
        }
        GR_D3D_Context->Unmap(staging, 0);
    }
    staging->Release();
    return result;
}

uint8_t* GR_Texture_ReadRectOf(GRTexture* texture, int x, int y, int width, int height) {
    return GR_Texture_ReadRect(texture, x, y, width, height);
}

uint8_t* GR_Screen_GrabRect(int x, int y, int width, int height, int32_t* format) {
    GRTexture* screen = GR_ScreenTexture();
    if (format) *format = screen ? screen->format : TEXFMT_RGBA8;
    return GR_Texture_ReadRect(screen, x, y, width, height);
}

void GR_Texture_WriteRect(const void* pixels, GRTexture* texture, int x, int y, int width, int height) {
    if (!pixels || !texture || !GR_D3D_Device || width <= 0 || height <= 0) return;
    const Clip clip = ClipTo(texture, x, y, width, height);
    if (clip.Empty()) return;
    VertexBuilder_Flush();
    GR_Texture_EnsureGPU(texture, true, -1, nullptr, 0, 0);
    if (!texture->d3d || !texture->d3d->texture) return;
    gpu::Texture2D* target = texture->d3d->texture;
    const uint64_t bpp = Texture_BytesPerPixel(texture->format);
    const auto* from = static_cast<const uint8_t*>(pixels);
    const uint32_t pitch = static_cast<uint32_t>(uint64_t(width) * bpp);
    if (clip.Whole(x, y, width, height)) {
        const gpu::Box box{uint32_t(x), uint32_t(y), 0, uint32_t(x + width), uint32_t(y + height), 1};
        GR_D3D_Context->UpdateSubresource(target, 0, &box, pixels, pitch, 0);
        return;
    }
    for (int64_t row = clip.top; row < clip.bottom; ++row) {
        const gpu::Box box{uint32_t(clip.left), uint32_t(row), 0, uint32_t(clip.right), uint32_t(row + 1), 1};
        const uint8_t* texels = from + (uint64_t(row - y) * uint64_t(width) + uint64_t(clip.left - x)) * bpp;
        GR_D3D_Context->UpdateSubresource(target, 0, &box, texels, pitch, 0);
    }
}

bool GR_Texture_UpdateRect(GRTexture* texture, int x, int y, int width, int height) {
    if (!texture || !texture->pixels) return false;
    if (!texture->d3d || !texture->d3d->texture || !GR_D3D_Device) return true;
    const Clip clip = ClipTo(texture, x, y, width, height);
    if (clip.Empty()) return true;
    const uint64_t bpp = Texture_BytesPerPixel(texture->format);
    const uint64_t rowBytes = uint64_t(clip.right - clip.left) * bpp, rows = uint64_t(clip.bottom - clip.top);
    auto* block = static_cast<uint8_t*>(MemMgr_AllocNoClear(rowBytes * rows));
    if (!block) return false;
    for (uint64_t r = 0; r < rows; ++r) {
        memcpy(block + r * rowBytes,
               texture->pixels +
                   ((uint64_t(clip.top) + r) * uint64_t(texture->width) + uint64_t(clip.left)) * bpp,
               rowBytes);
    }
    const gpu::Box box{uint32_t(clip.left),  uint32_t(clip.top),    0,
                       uint32_t(clip.right), uint32_t(clip.bottom), 1};
    GR_D3D_Context->UpdateSubresource(texture->d3d->texture, 0, &box, block, static_cast<uint32_t>(rowBytes),
                                      0);
    MemMgr_Free(block);
    return true;
}

float* GR_Texture_ReadDepth(GRTexture* texture) {
    if (!texture || !GR_D3D_Device || !(texture->flags & kTexDepth) || !texture->d3d ||
        (texture->d3d->flags & kTexRecordMultisampled)) {
        return nullptr;
    }
    VertexBuilder_Flush();
    gpu::Texture2D* source = Readable(texture);
    if (!source) return nullptr;
    const uint32_t w = texture->d3d->desc.width, h = texture->d3d->desc.height;
    gpu::Texture2D* staging = MakeStaging(w, h, gpu::Format::R24G8_Typeless, gpu::kCpuAccessRead, 320);
    if (!staging) return nullptr;
    GR_D3D_Context->CopyResource(staging, source);
    gpu::MappedSubresource mapped;
    const gpu::HRESULT hr = GR_D3D_Context->Map(staging, 0, gpu::MapKind::Read, 0, &mapped);
    CheckHResult(hr, "GR_D3D_Context->Map", kFunctionsSource, 338);
    float* result = nullptr;
    if (!gpu::Failed(hr)) {
        result = static_cast<float*>(MemMgr_AllocNoClear(uint64_t(w) * h * sizeof(float)));
        for (uint32_t y = 0; result && y < h; ++y) {
            const auto* row = static_cast<const uint8_t*>(mapped.data) + uint64_t(y) * mapped.rowPitch;
            for (uint32_t x = 0; x < w; ++x) {
                uint32_t texel;
                memcpy(&texel, row + x * 4, 4);
                result[uint64_t(y) * w + x] = float(texel & 0xFFFFFF) / 16777215.0f;
            }
        }
        GR_D3D_Context->Unmap(staging, 0);
    }
    staging->Release();
    return result;
}

bool GR_Texture_WriteDepth(const float* depths, GRTexture* texture) {
    if (!depths || !texture || !GR_D3D_Device ||
        GR_D3D_Device->GetFeatureLevel() < gpu::FeatureLevel::Level_10_1)
        return false;
    if (!(texture->flags & kTexDepth) || !texture->d3d || !texture->d3d->texture ||
        (texture->d3d->flags & kTexRecordMultisampled)) {
        return false;
    }
    VertexBuilder_Flush();
    gpu::Texture2D* target = texture->d3d->texture;
    const uint32_t w = texture->d3d->desc.width, h = texture->d3d->desc.height;
    gpu::Texture2D* staging =
        MakeStaging(w, h, gpu::Format::R24G8_Typeless, gpu::kCpuAccessRead | gpu::kCpuAccessWrite, 491);
    if (!staging) return false;
    // Filled from the texture first, so every texel keeps its stencil byte.
    GR_D3D_Context->CopyResource(staging, target);
    gpu::MappedSubresource mapped;
    const gpu::HRESULT hr = GR_D3D_Context->Map(staging, 0, gpu::MapKind::ReadWrite, 0, &mapped);
    CheckHResult(hr, "GR_D3D_Context->Map", kFunctionsSource, 498);
    if (!gpu::Failed(hr)) {
        for (uint32_t y = 0; y < h; ++y) {
            auto* row = static_cast<uint8_t*>(mapped.data) + uint64_t(y) * mapped.rowPitch;
            for (uint32_t x = 0; x < w; ++x) {
                uint32_t texel;
                memcpy(&texel, row + x * 4, 4);
                const float d = std::clamp(depths[uint64_t(y) * w + x], 0.0f, 1.0f);
                texel = (texel & 0xFF000000u) | (uint32_t(d * 16777215.0f) & 0xFFFFFFu);
                memcpy(row + x * 4, &texel, 4);
            }
        }
        GR_D3D_Context->Unmap(staging, 0);
        GR_D3D_Context->CopyResource(target, staging);
    }
    staging->Release();
    return !gpu::Failed(hr);
}

void GR_Texture_DrawRectInto(GRTexture* destination, int x, int y, GRTexture* source, int sx, int sy,
                             int width, int height) {
    if (!destination || !source || source->width <= 0 || source->height <= 0) return;
    VertexBuilder_Flush();
    Matrix44 saved[3];
    for (int i = 0; i < 3; ++i) GR_GetMatrix(i, &saved[i]);
    GR_SetOrthoForRect(0, 0, float(destination->width), float(destination->height), 0);
    struct Vertex24 {
        float u, v;
        uint32_t colour;
        float x, y, z;
    };
    if (auto* v = static_cast<Vertex24*>(VertexBuilder_AllocVertices(PRIM_TRIANGLELIST, source, 24, 6))) {
        const float left = float(x), top = float(y), right = float(x + width), bottom = float(y + height);
        const float u0 = float(sx) / source->width, u1 = float(sx + width) / source->width;
        const float v0 = float(sy) / source->height, v1 = float(sy + height) / source->height;
        const float z = GetCurrentDrawDepth();
        const Vertex24 tl{u0, v0, 0xFFFFFFFF, left, top, z}, tr{u1, v0, 0xFFFFFFFF, right, top, z},
            br{u1, v1, 0xFFFFFFFF, right, bottom, z}, bl{u0, v1, 0xFFFFFFFF, left, bottom, z};
        v[0] = tl, v[1] = tr, v[2] = br, v[3] = br, v[4] = bl, v[5] = tl;
    }
    VertexBuilder_Flush();
    for (int i = 0; i < 3; ++i) GR_SetMatrix(i, saved[i]);
    int vx, vy, vw, vh;
    GR_GetViewport(&vx, &vy, &vw, &vh);
    GR_SetViewport(vx, vy, vw, vh);
}
