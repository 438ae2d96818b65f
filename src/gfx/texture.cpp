// Texture objects: formats, creation from sizes and pixels, the surface copy, release and free, the
// list of all textures, the system textures and the device-wide limits.
#include "gfx/texture.h"

#include "base/console.h"
#include "base/data_file.h"
#include "base/memory_manager.h"
#include "gfx/builtin_images.h"
#include "gfx/display.h"
#include "gfx/render_state.h"
#include "gfx/render_targets.h"
#include "gfx/texture_internal.h"
#include "gfx/texture_stages.h"
#include "gfx/vertex_builder.h"
#include "platform/gpu/gpu.h"
#include "runtime/error_report.h"

#include <algorithm>
#include <cstring>

namespace texture_detail {
namespace {

GRTexture* g_AllTextures = nullptr;
TextureResidencyHook g_ResidencyHook = nullptr;

} // namespace

uint64_t RowBytes(int64_t width, int32_t format) {
    if (width <= 0) return 0;
    if (const int block = Texture_BlockBytes(format)) return uint64_t((width + 3) / 4) * uint64_t(block);
    return uint64_t(width) * uint64_t(Texture_BytesPerPixel(format));
}

uint64_t LevelBytes(int64_t width, int64_t height, int32_t format) {
    if (width <= 0 || height <= 0) return 0;
    const uint64_t rows = Texture_BlockBytes(format) ? uint64_t((height + 3) / 4) : uint64_t(height);
    uint64_t bytes;
    if (__builtin_mul_overflow(RowBytes(width, format), rows, &bytes)) return kTooManyBytes;
    return bytes;
}

void NotifyResidency(GRTexture* texture, bool resident) {
    if (g_ResidencyHook) g_ResidencyHook(texture, resident);
}

bool SourceIsShared(const void* bytes) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    const FileView& game = g_DataFile.view;
    const bool inGame = game.Base() && p >= game.Base() && p < game.Base() + game.Size();
    return inGame || BuiltinImages_Contains(bytes);
}

GRTexture* NewTexture(int width, int height, int32_t format) {
    auto* t = new GRTexture();
    t->width = width;
    t->height = height;
    t->format = format;
    t->next = g_AllTextures;
    g_AllTextures = t;
    return t;
}

void Unlink(GRTexture* texture) {
    for (GRTexture** p = &g_AllTextures; *p; p = &(*p)->next) {
        if (*p == texture) {
            *p = texture->next;
            return;
        }
    }
}

} // namespace texture_detail

using namespace texture_detail;

namespace {

int g_MaxTextureSize = 2048;
GRTexture* g_Fallback = nullptr;
GRTexture* g_Screen = nullptr;
GRTexture* g_ScreenDepth = nullptr;

} // namespace

int Texture_BytesPerPixel(int32_t format) {
    switch (format) {
    case TEXFMT_RGBA8:
    case TEXFMT_DEPTH:
    case TEXFMT_R32F:
        return 4;
    case TEXFMT_R16F:
    case TEXFMT_RGBA4:
    case TEXFMT_RG8:
        return 2;
    case TEXFMT_RGBA16F:
        return 8;
    case TEXFMT_RGBA32F:
        return 16;
    default:
        return 1;
    }
}

int Texture_BlockBytes(int32_t format) {
    switch (format) {
    case 1:
    case 2:
        return 8;
    case 3:
    case 4:
    case 5:
    case TEXFMT_BC7:
        return 16;
    default:
        return 0;
    }
}

gpu::Format Texture_DXGIFormat(int32_t format) {
    switch (format) {
    case 1:
    case 2:
        return gpu::Format::BC1_UNorm;
    case 3:
    case 4:
        return gpu::Format::BC2_UNorm;
    case 5:
        return gpu::Format::BC3_UNorm;
    case TEXFMT_RGBA8:
        return gpu::Format::R8G8B8A8_UNorm;
    case TEXFMT_DEPTH:
        return gpu::Format::R24G8_Typeless;
    case TEXFMT_R16F:
        return gpu::Format::R16_Float;
    case TEXFMT_R32F:
        return gpu::Format::R32_Float;
    case TEXFMT_RGBA4:
        return gpu::Format::B4G4R4A4_UNorm;
    case TEXFMT_R8:
        return gpu::Format::R8_UNorm;
    case TEXFMT_RG8:
        return gpu::Format::R8G8_UNorm;
    case TEXFMT_RGBA16F:
        return gpu::Format::R16G16B16A16_Float;
    case TEXFMT_RGBA32F:
        return gpu::Format::R32G32B32A32_Float;
    case TEXFMT_BC7:
        return gpu::Format::BC7_UNorm;
    default:
        return gpu::Format::Unknown;
    }
}

const char* Texture_FormatName(int32_t format) {
    switch (format) {
    case TEXFMT_RGBA8:
        return "rgba8unorm";
    case TEXFMT_DEPTH:
        return "depth";
    case TEXFMT_R16F:
        return "r16float";
    case TEXFMT_R32F:
        return "r32float";
    case TEXFMT_RGBA4:
        return "rgba4unorm";
    case TEXFMT_R8:
        return "r8unorm";
    case TEXFMT_RG8:
        return "rg8unorm";
    case TEXFMT_RGBA16F:
        return "rgba16float";
    case TEXFMT_RGBA32F:
        return "rgba32float";
    default:
        return "unknown";
    }
}

GRTexture* GR_Texture_Create(int width, int height, int mipLimit, uint32_t flags, int32_t format) {
    if (width <= 0 || height <= 0) return NewTexture(0, 0, format);
    const bool target = flags & (kTexCreateRenderTarget | kTexCreateDepth);
    uint8_t* pixels = nullptr;
    if (!target) {
        // Memory for the size asked, as the caller's pixels come in that size.
        const uint64_t bytes = LevelBytes(width, height, format);
        if (bytes == kTooManyBytes) return nullptr;
        pixels = static_cast<uint8_t*>(MemMgr_AllocNoClear(bytes));
        if (!pixels) return nullptr;
    }
    GRTexture* t = NewTexture(target ? width : std::min(width, g_MaxTextureSize),
                              target ? height : std::min(height, g_MaxTextureSize), format);
    t->mipLimit = target ? 0 : mipLimit;
    t->pixels = pixels;
    if (!(flags & kTexCreateRenderTarget) && (flags & kTexCreateDepth)) t->flags |= kTexDepth;
    if (flags & kTexCreateMips) t->flags |= kTexMipsWanted;
    if (flags & kTexCreateSystem) t->flags |= kTexSystem;
    return t;
}

GRTexture* GR_Texture_CreateFromPixels(const void* pixels, uint32_t size, int width, int height,
                                       TextureInfo* info, int32_t format, uint32_t flags) {
    GRTexture* t =
        GR_Texture_Create(width, height, 0, flags & ~(kTexCreateRenderTarget | kTexCreateDepth), format);
    if (!t) return nullptr;
    if (t->pixels && pixels) {
        if (flags & kTexCreateRawCopy) {
            memcpy(t->pixels, pixels, std::min<uint64_t>(size, LevelBytes(width, height, format)));
        } else if (!Graphics::CopySurface(t, width, height, pixels, size, format)) {
            GR_Texture_Free(t);
            return nullptr;
        }
    }
    if (info) *info = {t->width, t->height, Texture_BytesPerPixel(format) * 8, 0, format, -1};
    return t;
}

int Graphics::CopySurface(GRTexture* texture, int width, int height, const void* pixels, uint32_t size,
                          int32_t format) {
    if (!texture || texture->width <= 0 || texture->height <= 0 || size == 0 || width <= 0 || height <= 0)
        return 1;
    if (format != texture->format) {
        g_pDebugConsole->Output(
            "Graphics::CopySurface - source buffer does not match format of destination texture\n");
        return 0;
    }
    const uint64_t bpp = Texture_BytesPerPixel(format);
    const int rows = std::min(texture->height, height), columns = std::min(texture->width, width);
    if (size < bpp * uint64_t(rows) * uint64_t(width)) {
        g_pDebugConsole->Output(
            "Graphics::CopySurface - source buffer does not have enough data for specified width/height\n");
        return 0;
    }
    if (!texture->pixels) return 1;
    const auto* from = static_cast<const uint8_t*>(pixels);
    const uint64_t pitch = uint64_t(texture->width) * bpp;
    for (int y = 0; y < rows; ++y) {
        uint8_t* row = texture->pixels + uint64_t(y) * pitch;
        memcpy(row, from + uint64_t(y) * uint64_t(width) * bpp, uint64_t(columns) * bpp);
        // The last column and row repeat once, so filtering at the image's edge reads no garbage.
        if (columns < texture->width) memcpy(row + columns * bpp, row + (columns - 1) * bpp, bpp);
    }
    if (rows < texture->height) {
        memcpy(texture->pixels + uint64_t(rows) * pitch, texture->pixels + uint64_t(rows - 1) * pitch,
               uint64_t(std::min(columns + 1, texture->width)) * bpp);
    }
    if (texture->d3d && texture->d3d->texture && GR_D3D_Context) {
        GR_D3D_Context->UpdateSubresource(texture->d3d->texture, 0, nullptr, texture->pixels,
                                          static_cast<uint32_t>(pitch), 0);
    }
    return 1;
}

void GR_Texture_ReleaseGPU(GRTexture* texture) {
    GRTextureD3D* record = texture->d3d;
    if (!record) return;
    texture->d3d = nullptr;
    if (texture->flags & kTexResident) {
        texture->flags &= ~kTexResident;
        NotifyResidency(texture, false);
    }
    gpu::SafeRelease(record->rtv);
    gpu::SafeRelease(record->srv);
    gpu::SafeRelease(record->texture);
    gpu::SafeRelease(record->dsv);
    gpu::SafeRelease(record->multisample);
    delete record;
}

void GR_Texture_ReleaseAllGPU() {
    for (GRTexture* t = g_AllTextures; t; t = t->next) GR_Texture_ReleaseGPU(t);
}

void GR_Texture_Flush(GRTexture* texture) {
    if (!texture) return;
    VertexBuilder_ForgetTexture(texture);
    GR_RenderTargets_Forget(texture, GR_RenderTargetTopIndex());
    GR_Texture_ReleaseGPU(texture);
}

void GR_Texture_Free(GRTexture* texture) {
    if (!texture) return;
    RenderStateManager::ForgetTexture(texture);
    VertexBuilder_ForgetTexture(texture);
    if (texture != g_Screen && GR_RenderTargets_HoldColour(texture)) {
        ReportRuntimeError(
            "Cannot free this surface - call surface_reset_target before calling surface_free\n");
        return;
    }
    GR_RenderTargets_Forget(texture, -1);
    for (int stage = 0; stage < 8; ++stage) {
        if (GR_BoundTextures[stage] != texture) continue;
        RenderStateManager::SetTexture(stage, nullptr);
        GR_BindTextureStage(stage, nullptr, true);
    }
    GR_Texture_ReleaseGPU(texture);
    if (texture->source && !SourceIsShared(texture->source))
        MemMgr_Free(const_cast<uint8_t*>(texture->source));
    MemMgr_Free(texture->pixels);
    Unlink(texture);
    if (texture == g_Screen) g_Screen = nullptr;
    if (texture == g_ScreenDepth) g_ScreenDepth = nullptr;
    if (texture == g_Fallback) g_Fallback = nullptr;
    delete texture;
}

GRTexture* GR_Texture_First() {
    return g_AllTextures;
}

void GR_Texture_SetResidencyHook(TextureResidencyHook hook) {
    g_ResidencyHook = hook;
}

bool GR_IsSurfaceFormatSupported(int32_t format) {
    if (!GR_D3D_Device) {
        return format == TEXFMT_RGBA8 || format == TEXFMT_R16F || format == TEXFMT_R32F ||
               format == TEXFMT_R8 || format == TEXFMT_RG8 || format == TEXFMT_RGBA16F ||
               format == TEXFMT_RGBA32F;
    }
    constexpr uint32_t kNeeded = gpu::kFormatSupportTexture2D | gpu::kFormatSupportShaderSample |
                                 gpu::kFormatSupportRenderTarget | gpu::kFormatSupportBlendable;
    uint32_t support = 0;
    if (gpu::Failed(GR_D3D_Device->CheckFormatSupport(Texture_DXGIFormat(format), &support))) return false;
    return (support & kNeeded) == kNeeded;
}

void GR_UpdateMaxTextureSize() {
    if (!GR_D3D_Device) {
        g_MaxTextureSize = 2048;
        return;
    }
    switch (GR_D3D_Device->GetFeatureLevel()) {
    case gpu::FeatureLevel::Level_11_0:
    case gpu::FeatureLevel::Level_11_1:
        g_MaxTextureSize = 16384;
        break;
    case gpu::FeatureLevel::Level_10_0:
    case gpu::FeatureLevel::Level_10_1:
        g_MaxTextureSize = 8192;
        break;
    case gpu::FeatureLevel::Level_9_3:
        g_MaxTextureSize = 4096;
        break;
    default:
        g_MaxTextureSize = 2048;
        break;
    }
    g_MaxTextureSize = std::min<int>(g_MaxTextureSize, int(GR_D3D_Device->MaxTextureSize()));
}

int GR_MaxTextureSize() {
    return g_MaxTextureSize;
}

void GR_CreateSystemTextures() {
    GR_ReleaseSystemTextures();
    g_Fallback = GR_Texture_Create(16, 16, 0, kTexCreateSystem, TEXFMT_RGBA8);
    if (g_Fallback) memset(g_Fallback->pixels, 0xFF, LevelBytes(16, 16, TEXFMT_RGBA8));
    GR_RecreateScreenTexture();
}

void GR_ReleaseSystemTextures() {
    if (g_Fallback) GR_Texture_Free(g_Fallback);
    if (g_ScreenDepth) GR_Texture_Free(g_ScreenDepth);
    if (g_Screen) GR_Texture_Free(g_Screen);
}

void GR_RecreateScreenTexture() {
    if (g_ScreenDepth) GR_Texture_Free(g_ScreenDepth);
    if (g_Screen) GR_Texture_Free(g_Screen);
    const int w = std::max(1, Display_ClientWidth()), h = std::max(1, Display_ClientHeight());
    g_Screen = GR_Texture_Create(w, h, 0, kTexCreateRenderTarget | kTexCreateSystem, TEXFMT_RGBA8);
    g_ScreenDepth = GR_Texture_Create(w, h, 0, kTexCreateDepth | kTexCreateSystem, TEXFMT_DEPTH);
}

GRTexture* GR_ScreenTexture() {
    return g_Screen;
}

GRTexture* GR_ScreenDepthTexture() {
    return g_ScreenDepth;
}

GRTexture* GR_FallbackTexture() {
    return g_Fallback;
}
