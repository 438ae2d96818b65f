// Making a texture's device objects on first use, and keeping them current.
#include "gfx/texture.h"

#include "base/memory_manager.h"
#include "gfx/check_hresult.h"
#include "gfx/display.h"
#include "gfx/render_state.h"
#include "gfx/texture_internal.h"
#include "platform/dialogs.h"
#include "platform/gpu/gpu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace texture_detail;

namespace {

constexpr int kLargestSide = 16384;

// 1 + the halvings from the larger side down to 1.
uint32_t FullChainLevels(int width, int height) {
    uint32_t levels = 1;
    for (int side = std::max(width, height); side > 1; side /= 2) ++levels;
    return levels;
}

// The next level of an RGBA8 image by a box filter: max(1, w / 2) x max(1, h / 2), each texel the
// per-channel mean (rounded down) of the 2 x 2 texels under it, or of 2 while the source is one
// texel wide or high; an odd last row or column is dropped.
void Downsample(const uint8_t* from, int w, int h, uint8_t* to) {
    const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    const int64_t pitch = int64_t(w) * 4;
    for (int y = 0; y < nh; ++y) {
        const uint8_t* row0 = from + (h > 1 ? 2 * y : y) * pitch;
        const uint8_t* row1 = h > 1 ? row0 + pitch : row0;
        for (int x = 0; x < nw; ++x) {
            const int x0 = w > 1 ? 2 * x : x, x1 = w > 1 ? x0 + 1 : x0;
            uint8_t* out = to + (int64_t(y) * nw + x) * 4;
            for (int c = 0; c < 4; ++c) {
                if (w > 1 && h > 1) {
                    out[c] = uint8_t(
                        (row0[x0 * 4 + c] + row0[x1 * 4 + c] + row1[x0 * 4 + c] + row1[x1 * 4 + c]) / 4);
                } else if (w > 1) {
                    out[c] = uint8_t((row0[x0 * 4 + c] + row0[x1 * 4 + c]) / 2);
                } else {
                    out[c] = uint8_t((row0[x0 * 4 + c] + row1[x0 * 4 + c]) / 2);
                }
            }
        }
    }
}

void Upload(gpu::Texture2D* texture, uint32_t level, const void* texels, int64_t width, int32_t format) {
    GR_D3D_Context->UpdateSubresource(texture, level, nullptr, texels,
                                      static_cast<uint32_t>(RowBytes(width, format)), 0);
}

// Levels 1.. of a DDS image, straight after level 0 in its bytes.
void UploadOwnLevels(gpu::Texture2D* texture, uint32_t levels, const uint8_t* texels, int w, int h,
                     int32_t format) {
    for (uint32_t i = 1; i < levels; ++i) {
        texels += LevelBytes(std::max(1, w >> (i - 1)), std::max(1, h >> (i - 1)), format);
        Upload(texture, i, texels, std::max(1, w >> i), format);
    }
}

// Levels 1.. built from level 0 by the box filter, until the count or a 1 x 1 level.
void UploadBuiltLevels(gpu::Texture2D* texture, uint32_t levels, const uint8_t* texels, int w, int h) {
    uint8_t* scratch =
        static_cast<uint8_t*>(MemMgr_AllocNoClear(LevelBytes(std::max(1, w / 2), h, TEXFMT_RGBA8) * 2));
    if (!scratch) return;
    uint8_t* buffers[2] = {scratch, scratch + LevelBytes(std::max(1, w / 2), h, TEXFMT_RGBA8)};
    const uint8_t* from = texels;
    for (uint32_t i = 1; i < levels && (w > 1 || h > 1); ++i) {
        uint8_t* to = buffers[i & 1];
        Downsample(from, w, h, to);
        w = std::max(1, w / 2), h = std::max(1, h / 2);
        Upload(texture, i, to, w, TEXFMT_RGBA8);
        from = to;
    }
    MemMgr_Free(scratch);
}

// Quality levels of the display's multisample count for a format (none below a count of 1).
uint32_t MultisampleLevels(gpu::Format format, int line) {
    if (g_MultisampleCount < 1) return 0;
    uint32_t levels = 0;
    CheckHResult(GR_D3D_Device->CheckMultisampleQualityLevels(format, uint32_t(g_MultisampleCount), &levels),
                 "GR_D3D_Device->CheckMultisampleQualityLevels", kTexturesSource, line);
    return levels;
}

void SetupDepth(GRTexture* texture, GRTextureD3D* record) {
    gpu::Texture2DDesc& desc = record->desc;
    desc.format = gpu::Format::R24G8_Typeless;
    desc.bindFlags = gpu::kBindDepthStencil | gpu::kBindShaderResource;
    const bool multisampled = MultisampleLevels(gpu::Format::D24_UNorm_S8_UInt, 541) > 0;
    if (multisampled) {
        desc.sampleCount = uint32_t(g_MultisampleCount);
        desc.sampleQuality = 0;
        record->flags |= kTexRecordMultisampled;
        texture->sampleCount = g_MultisampleCount;
    }
    CheckHResult(GR_D3D_Device->CreateTexture2D(desc, nullptr, &record->texture),
                 "GR_D3D_Device->CreateTexture2D", kTexturesSource, 558);
    if (!record->texture) return;
    gpu::ViewDesc dsv;
    dsv.format = gpu::Format::D24_UNorm_S8_UInt;
    CheckHResult(GR_D3D_Device->CreateDepthStencilView(record->texture, &dsv, &record->dsv),
                 "GR_D3D_Device->CreateDepthStencilView", kTexturesSource, 574);
    gpu::ViewDesc srv;
    srv.format = gpu::Format::R24_UNorm_X8_Typeless;
    srv.mipLevels = desc.mipLevels;
    CheckHResult(GR_D3D_Device->CreateShaderResourceView(record->texture, &srv, &record->srv),
                 "GR_D3D_Device->CreateShaderResourceView", kTexturesSource, 591);
}

void Refuse(GRTexture* texture) {
    texture->refusedGeneration = g_DeviceGeneration;
}

} // namespace

void SetupD3DTexture(GRTexture* texture, int mipMode, const void* pixels, int width, int height) {
    if (!texture || !GR_D3D_Device) return;
    texture->flags &= ~kTexHasMips;
    // 1. The texels: the pixel memory; or the given pixels, or the decoded image, for a texture made
    // from an image. None for a render target or depth texture.
    int w = texture->width, h = texture->height;
    const uint8_t* texels = nullptr;
    uint64_t texelBytes = 0;
    DecodedImage decoded;
    if (texture->source && pixels) {
        w = width, h = height;
    }
    // 2. Too large for any device: said once, and the texture stays without device objects.
    if (w > kLargestSide || h > kLargestSide) {
        char text[200];
        snprintf(text, sizeof text,
                 "Attempting to create a texture of size %d x %d in SetupD3DTexture, this is bigger than the "
                 "maximum "
                 "allowable dimension (%d)\n",
                 w, h, kLargestSide);
        platform::Dialog_ShowMessage(text);
        Refuse(texture);
        return;
    }
    if (!texture->source) {
        texels = texture->pixels;
        texelBytes = texels ? LevelBytes(w, h, texture->format) : 0;
    } else if (pixels) {
        texels = static_cast<const uint8_t*>(pixels);
        texelBytes = LevelBytes(w, h, texture->format);
    } else {
        // Marked before decoding: a decoder may raise an error, and the image is not tried again.
        Refuse(texture);
        if (!DecodeSourceImage(texture, &decoded)) return;
        texels = decoded.texels;
        texelBytes = decoded.bytes;
        w = decoded.width, h = decoded.height;
    }
    if (w <= 0 || h <= 0) {
        FreeDecodedImage(&decoded);
        return;
    }

    // 3. The description.
    auto* record = new GRTextureD3D();
    gpu::Texture2DDesc& desc = record->desc;
    desc.width = uint32_t(w);
    desc.height = uint32_t(h);
    desc.format = Texture_DXGIFormat(texture->format);
    desc.bindFlags = gpu::kBindShaderResource;
    if (desc.format == gpu::Format::R8G8B8A8_UNorm && texels) texture->flags |= kTexCanMip;

    // 4. Mip levels.
    uint32_t levels = 1;
    const uint32_t flags = texture->flags;
    if ((flags & kTexCanMip) && (mipMode == 1 || (mipMode == 2 && (flags & kTexMipsWanted)))) {
        levels = FullChainLevels(w, h);
        if (texture->mipLimit > 0) levels = std::min(levels, uint32_t(texture->mipLimit) + 1);
    }
    if (flags & kTexOwnMips) {
        // As many of the image's levels as its bytes hold, and no more than a whole chain.
        levels = std::min<uint32_t>(std::max(1, texture->mipLimit), FullChainLevels(w, h));
        levels = std::max(1u, DdsLevelsThatFit(w, h, texture->format, int(levels), texelBytes));
    }
    desc.mipLevels = levels;

    const bool depth = flags & kTexDepth;
    if (depth) {
        // 6. A depth texture.
        SetupDepth(texture, record);
    } else {
        if (!texels) {
            // 5. A render target: drawn into directly, or into a multisample texture that is resolved
            // into this one.
            desc.bindFlags |= gpu::kBindRenderTarget;
            if (MultisampleLevels(desc.format, 490) > 0) {
                gpu::Texture2DDesc msaa = desc;
                msaa.sampleCount = uint32_t(g_MultisampleCount);
                msaa.sampleQuality = 0;
                msaa.bindFlags = gpu::kBindRenderTarget;
                CheckHResult(GR_D3D_Device->CreateTexture2D(msaa, nullptr, &record->multisample),
                             "GR_D3D_Device->CreateTexture2D", kTexturesSource, 515);
                texture->sampleCount = g_MultisampleCount;
                record->flags |= kTexRecordMultisampled;
                desc.bindFlags = gpu::kBindShaderResource;
            }
        }
        // 7. The texture, with level 0.
        CheckHResult(GR_D3D_Device->CreateTexture2D(desc, nullptr, &record->texture),
                     "GR_D3D_Device->CreateTexture2D", kTexturesSource, texels ? 619 : 813);
        if (record->texture && texels) {
            Upload(record->texture, 0, texels, w, texture->format);
            // 8. More levels.
            if (levels > 1) {
                if (flags & kTexOwnMips) {
                    UploadOwnLevels(record->texture, levels, texels, w, h, texture->format);
                } else {
                    UploadBuiltLevels(record->texture, levels, texels, w, h);
                }
                texture->flags |= kTexHasMips;
            }
        }
        // 9. The views.
        if (record->texture) {
            gpu::ViewDesc srv;
            srv.mipLevels = levels;
            CheckHResult(GR_D3D_Device->CreateShaderResourceView(record->texture, &srv, &record->srv),
                         "GR_D3D_Device->CreateShaderResourceView", kTexturesSource, 853);
        }
        if (!texels && record->multisample) {
            CheckHResult(GR_D3D_Device->CreateRenderTargetView(record->multisample, nullptr, &record->rtv),
                         "GR_D3D_Device->CreateRenderTargetView", kTexturesSource, 873);
        } else if (!texels && record->texture) {
            CheckHResult(GR_D3D_Device->CreateRenderTargetView(record->texture, nullptr, &record->rtv),
                         "GR_D3D_Device->CreateRenderTargetView", kTexturesSource, 884);
        }
    }

    // 10. Attach.
    record->generation = g_DeviceGeneration;
    texture->d3d = record;
    texture->refusedGeneration = 0;
    FreeDecodedImage(&decoded);
    const bool wasResident = texture->flags & kTexResident;
    texture->flags |= kTexResident;
    if (!wasResident) NotifyResidency(texture, true);
}

void GR_Texture_EnsureGPU(GRTexture* texture, bool resolve, int mipMode, const void* pixels, int width,
                          int height) {
    if (!texture || !GR_D3D_Device) return;
    const uint32_t f = texture->flags;
    bool remake = !texture->d3d || texture->d3d->generation != g_DeviceGeneration;
    remake |= mipMode == 0 && (f & kTexHasMips);
    remake |= mipMode == 1 && !(f & kTexHasMips) && (f & kTexCanMip);
    remake |= mipMode == 2 && (((f & kTexMipsWanted) && !(f & kTexHasMips)) ||
                               ((f & kTexHasMips) && !(f & (kTexMipsWanted | kTexOwnMips))));
    if (remake && !(texture->refusedGeneration == g_DeviceGeneration && !texture->d3d)) {
        GR_Texture_ReleaseGPU(texture);
        SetupD3DTexture(texture, mipMode, pixels, width, height);
    }
    GRTextureD3D* record = texture->d3d;
    if (resolve && record && (record->flags & kTexRecordMultisampled) &&
        (record->flags & kTexRecordUnresolved)) {
        if (record->multisample && record->texture) {
            GR_D3D_Context->ResolveSubresource(record->texture, 0, record->multisample, 0,
                                               record->desc.format);
        }
        record->flags &= ~kTexRecordUnresolved;
    }
}

void GR_Texture_Prefetch(GRTexture* texture) {
    GR_Texture_EnsureGPU(
        texture, true, static_cast<int>(RenderStateManager::GetSamplerState(0, SS_MIPENABLE)), nullptr, 0, 0);
}

void GR_Texture_PrefetchWithPixels(GRTexture* texture, const void* pixels, int width, int height) {
    GR_Texture_EnsureGPU(texture, true,
                         static_cast<int>(RenderStateManager::GetSamplerState(0, SS_MIPENABLE)), pixels,
                         width, height);
}
