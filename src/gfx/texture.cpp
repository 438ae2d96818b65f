#include "gfx/texture.h"

#include "base/console.h"
#include "base/memory_manager.h"
#include "gfx/check_hresult.h"
#include "gfx/display.h"
#include "gfx/render_state.h"
#include "gfx/state_cache.h"
#include "gfx/vertex_builder.h"
#include "platform/dialogs.h"
#include "platform/gpu/gpu.h"
#include "runtime/error_report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

GRTexture* GR_BoundTextures[8] = {};

namespace {

constexpr const char* kTexturesSource = "Files/Graphics_API/DirectX11/TexturesM";
constexpr const char* kFunctionsSource = "Files/Graphics_API/DirectX11/Graphics_FunctionsM";
constexpr int kStackEntries = 9;

GRTexture* g_AllTextures = nullptr;
GRTexture* g_Fallback = nullptr;
GRTexture* g_Screen = nullptr;
RenderTargetEntry g_Stack[kStackEntries] = {};
int g_Top = 0;
int g_MaxTextureSize = 2048;
int g_Viewport[4] = {};
int g_Scissor[4] = {};
uint64_t g_BindCount = 0;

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

size_t PixelBytes(int width, int height, int32_t format) {
    return size_t(width) * size_t(height) * size_t(Texture_BytesPerPixel(format));
}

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
    case 16:
        return gpu::Format::BC7_UNorm;
    default:
        return gpu::Format::Unknown;
    }
}

GRTexture* GR_Texture_Create(int width, int height, int mipLimit, uint32_t flags, int32_t format) {
    if (width <= 0 || height <= 0) return NewTexture(0, 0, format);
    const bool target = flags & (kTexCreateRenderTarget | kTexCreateDepth);
    GRTexture* t = NewTexture(target ? width : std::min(width, g_MaxTextureSize),
                              target ? height : std::min(height, g_MaxTextureSize), format);
    t->mipLimit = target ? 0 : mipLimit;
    if (!(flags & kTexCreateRenderTarget)) {
        if (flags & kTexCreateDepth) {
            t->flags |= kTexDepth;
        } else {
            t->pixels = static_cast<uint8_t*>(MemMgr_AllocNoClear(PixelBytes(width, height, format)));
        }
    }
    if (flags & kTexCreateMips) t->flags |= kTexMipsWanted;
    if (flags & kTexCreateSystem) t->flags |= kTexSystem;
    return t;
}

GRTexture* GR_Texture_CreateFromPixels(const void* pixels, uint32_t size, int width, int height,
                                       TextureInfo* info, int32_t format, uint32_t flags) {
    GRTexture* t =
        GR_Texture_Create(width, height, 0, flags & ~(kTexCreateRenderTarget | kTexCreateDepth), format);
    if (!t->pixels) return t;
    if (flags & kTexCreateRawCopy) {
        memcpy(t->pixels, pixels, std::min<size_t>(size, PixelBytes(t->width, t->height, format)));
    } else if (!Graphics::CopySurface(t, width, height, pixels, size, format)) {
        GR_Texture_Free(t);
        return nullptr;
    }
    if (info) {
        *info = {t->width, t->height, Texture_BytesPerPixel(format) * 8, 0, format, -1};
    }
    return t;
}

int Graphics::CopySurface(GRTexture* texture, int width, int height, const void* pixels, uint32_t size,
                          int32_t format) {
    if (!texture || !texture->pixels || size == 0 || width <= 0 || height <= 0) return 1;
    if (format != texture->format) {
        g_pDebugConsole->Output(
            "Graphics::CopySurface - source buffer does not match format of destination texture\n");
        return 0;
    }
    const int bpp = Texture_BytesPerPixel(format);
    const int rows = std::min(texture->height, height), columns = std::min(texture->width, width);
    if (size < size_t(bpp) * size_t(rows) * size_t(width)) {
        g_pDebugConsole->Output(
            "Graphics::CopySurface - source buffer does not have enough data for specified width/height\n");
        return 0;
    }
    const auto* from = static_cast<const uint8_t*>(pixels);
    const size_t pitch = size_t(texture->width) * bpp;
    for (int y = 0; y < rows; ++y) {
        uint8_t* row = texture->pixels + y * pitch;
        memcpy(row, from + size_t(y) * width * bpp, size_t(columns) * bpp);
        // The last column and row repeat once, so filtering at the image's edge reads no garbage.
        if (columns < texture->width) memcpy(row + columns * bpp, row + (columns - 1) * bpp, bpp);
    }
    if (rows < texture->height) {
        memcpy(texture->pixels + rows * pitch, texture->pixels + (rows - 1) * pitch,
               size_t(std::min(columns + 1, texture->width)) * bpp);
    }
    if (texture->d3d && texture->d3d->texture) {
        GR_D3D_Context->UpdateSubresource(texture->d3d->texture, 0, nullptr, texture->pixels,
                                          static_cast<uint32_t>(pitch), 0);
    }
    return 1;
}

void SetupD3DTexture(GRTexture* texture, int mipMode, const void* pixels, int width, int height) {
    texture->flags &= ~kTexHasMips;
    // LEAST(gfx): textures made from encoded images take the given or decoded pixels here.
    const void* texels = texture->pixels;
    if (texture->width > 16384 || texture->height > 16384) {
        char text[200];
        snprintf(text, sizeof text,
                 "Attempting to create a texture of size %d x %d in SetupD3DTexture, this is bigger than the "
                 "maximum "
                 "allowable dimension (%d)\n",
                 texture->width, texture->height, 16384);
        platform::Dialog_ShowMessage(text);
        return;
    }
    if (texture->width <= 0 || texture->height <= 0) return;
    auto* record = new GRTextureD3D();
    gpu::Texture2DDesc& desc = record->desc;
    desc.width = static_cast<uint32_t>(texture->width);
    desc.height = static_cast<uint32_t>(texture->height);
    desc.format = Texture_DXGIFormat(texture->format);
    desc.bindFlags = gpu::kBindShaderResource;
    if (desc.format == gpu::Format::R8G8B8A8_UNorm && texels) texture->flags |= kTexCanMip;
    // LEAST(gfx): mip chains (mip mode 1, or 2 for marked textures) are built with the texture table.
    const bool depth = texture->flags & kTexDepth;
    const bool renderTarget = !texels && !depth;
    if (renderTarget) desc.bindFlags |= gpu::kBindRenderTarget;
    if (depth) {
        desc.format = gpu::Format::R24G8_Typeless;
        desc.bindFlags = gpu::kBindDepthStencil | gpu::kBindShaderResource;
        CheckHResult(GR_D3D_Device->CreateTexture2D(desc, nullptr, &record->texture),
                     "GR_D3D_Device->CreateTexture2D", kTexturesSource, 558);
        if (record->texture) {
            gpu::ViewDesc dsv;
            dsv.format = gpu::Format::D24_UNorm_S8_UInt;
            CheckHResult(GR_D3D_Device->CreateDepthStencilView(record->texture, &dsv, &record->dsv),
                         "GR_D3D_Device->CreateDepthStencilView", kTexturesSource, 574);
            gpu::ViewDesc srv;
            srv.format = gpu::Format::R24_UNorm_X8_Typeless;
            CheckHResult(GR_D3D_Device->CreateShaderResourceView(record->texture, &srv, &record->srv),
                         "GR_D3D_Device->CreateShaderResourceView", kTexturesSource, 591);
        }
    } else {
        gpu::SubresourceData initial{
            texels, static_cast<uint32_t>(texture->width * Texture_BytesPerPixel(texture->format))};
        CheckHResult(GR_D3D_Device->CreateTexture2D(desc, texels ? &initial : nullptr, &record->texture),
                     "GR_D3D_Device->CreateTexture2D", kTexturesSource, texels ? 619 : 813);
        if (record->texture) {
            CheckHResult(GR_D3D_Device->CreateShaderResourceView(record->texture, nullptr, &record->srv),
                         "GR_D3D_Device->CreateShaderResourceView", kTexturesSource, 853);
            if (renderTarget) {
                CheckHResult(GR_D3D_Device->CreateRenderTargetView(record->texture, nullptr, &record->rtv),
                             "GR_D3D_Device->CreateRenderTargetView", kTexturesSource, 884);
            }
        }
    }
    record->generation = g_DeviceGeneration;
    texture->d3d = record;
    texture->flags |= kTexResident;
    (void)mipMode, (void)pixels, (void)width, (void)height;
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
    if (remake) {
        GR_Texture_ReleaseGPU(texture);
        SetupD3DTexture(texture, mipMode, pixels, width, height);
    }
    (void)resolve; // multisampled targets are resolved here once they exist
}

void GR_Texture_Prefetch(GRTexture* texture) {
    GR_Texture_EnsureGPU(
        texture, true, static_cast<int>(RenderStateManager::GetSamplerState(0, SS_MIPENABLE)), nullptr, 0, 0);
}

void GR_Texture_ReleaseGPU(GRTexture* texture) {
    GRTextureD3D* record = texture->d3d;
    if (!record) return;
    texture->flags &= ~kTexResident;
    gpu::SafeRelease(record->rtv);
    gpu::SafeRelease(record->srv);
    gpu::SafeRelease(record->dsv);
    gpu::SafeRelease(record->texture);
    gpu::SafeRelease(record->multisample);
    delete record;
    texture->d3d = nullptr;
}

void GR_Texture_ReleaseAllGPU() {
    for (GRTexture* t = g_AllTextures; t; t = t->next) GR_Texture_ReleaseGPU(t);
}

void GR_Texture_Flush(GRTexture* texture) {
    if (!texture) return;
    VertexBuilder_ForgetTexture(texture);
    for (int i = 0; i <= g_Top; ++i) {
        for (GRTexture*& c : g_Stack[i].colours) {
            if (c == texture) c = nullptr;
        }
        if (g_Stack[i].depth == texture) g_Stack[i].depth = nullptr;
    }
    GR_Texture_ReleaseGPU(texture);
}

void GR_Texture_Free(GRTexture* texture) {
    if (!texture) return;
    RenderStateManager::ForgetTexture(texture);
    VertexBuilder_ForgetTexture(texture);
    if (texture != g_Screen) {
        for (int i = 0; i <= g_Top; ++i) {
            for (GRTexture* c : g_Stack[i].colours) {
                if (c == texture) {
                    ReportRuntimeError(
                        "Cannot free this surface - call surface_reset_target before calling surface_free\n");
                    return;
                }
            }
        }
    }
    for (RenderTargetEntry& entry : g_Stack) {
        for (GRTexture*& c : entry.colours) {
            if (c == texture) c = nullptr;
        }
        if (entry.depth == texture) entry.depth = nullptr;
    }
    for (int stage = 0; stage < 8; ++stage) {
        if (GR_BoundTextures[stage] != texture) continue;
        RenderStateManager::SetTexture(stage, nullptr);
        GR_BindTextureStage(stage, nullptr, true);
    }
    GR_Texture_ReleaseGPU(texture);
    MemMgr_Free(texture->pixels);
    Unlink(texture);
    if (texture == g_Screen) g_Screen = nullptr;
    if (texture == g_Fallback) g_Fallback = nullptr;
    delete texture;
}

uint8_t* GR_Texture_ReadRect(GRTexture* texture, int x, int y, int width, int height) {
    if (!texture || !GR_D3D_Device || width <= 0 || height <= 0) return nullptr;
    VertexBuilder_Flush();
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + width, texture->width), bottom = std::min(y + height, texture->height);
    if (left >= right || top >= bottom) return nullptr;
    GR_Texture_EnsureGPU(texture, true, -1, nullptr, 0, 0);
    if (!texture->d3d || !texture->d3d->texture) return nullptr;
    gpu::Texture2DDesc desc;
    desc.width = static_cast<uint32_t>(width);
    desc.height = static_cast<uint32_t>(height);
    desc.format = texture->d3d->desc.format;
    desc.usage = gpu::Usage::Staging;
    desc.cpuAccessFlags = gpu::kCpuAccessRead;
    gpu::Texture2D* staging = nullptr;
    CheckHResult(GR_D3D_Device->CreateTexture2D(desc, nullptr, &staging), "GR_D3D_Device->CreateTexture2D",
                 kFunctionsSource, 230);
    if (!staging) return nullptr;
    const gpu::Box box{uint32_t(left), uint32_t(top), 0, uint32_t(right), uint32_t(bottom), 1};
    GR_D3D_Context->CopySubresourceRegion(staging, 0, 0, 0, 0, texture->d3d->texture, 0, &box);
    gpu::MappedSubresource mapped;
    const gpu::HRESULT hr = GR_D3D_Context->Map(staging, 0, gpu::MapKind::Read, 0, &mapped);
    CheckHResult(hr, "GR_D3D_Context->Map", kFunctionsSource, 247);
    uint8_t* result = nullptr;
    if (!gpu::Failed(hr)) {
        const int bpp = Texture_BytesPerPixel(texture->format);
        result = static_cast<uint8_t*>(MemMgr_Alloc(PixelBytes(width, height, texture->format)));
        for (int row = 0; row < bottom - top; ++row) {
            memcpy(result + (size_t(row + top - y) * width + (left - x)) * bpp,
                   static_cast<const uint8_t*>(mapped.data) + size_t(row) * mapped.rowPitch,
                   size_t(right - left) * bpp);
        }
        GR_D3D_Context->Unmap(staging, 0);
    }
    staging->Release();
    return result;
}

uint8_t* GR_Screen_GrabRect(int x, int y, int width, int height, int32_t* format) {
    if (format) *format = g_Screen ? g_Screen->format : TEXFMT_RGBA8;
    return GR_Texture_ReadRect(g_Screen, x, y, width, height);
}

// ---- Stages ----

void GR_SetTexture(int stage, GRTexture* texture) {
    RenderStateManager::SetTexture(stage, texture);
    GR_BindTextureStage(stage, texture, false);
}

void GR_BindTextureStage(int stage, GRTexture* texture, bool force) {
    if (stage < 0 || stage > 7) return;
    if (!force) {
        if (GR_BoundTextures[stage] == texture) return;
        if (g_Top > 0 && texture) {
            const RenderTargetEntry& top = g_Stack[g_Top];
            if (top.depth == texture) {
                g_pDebugConsole->Output(
                    "Trying to set texture that is also bound as depth buffer - bailing...\n");
                return;
            }
            for (GRTexture* c : top.colours) {
                if (c == texture) {
                    g_pDebugConsole->Output(
                        "Trying to set texture that is also bound as surface - bailing...\n");
                    return;
                }
            }
        }
    }
    if (!GR_D3D_Device) return;
    gpu::ShaderResourceView* fallback = nullptr;
    if (g_Fallback) {
        GR_Texture_EnsureGPU(g_Fallback, true, -1, nullptr, 0, 0);
        if (g_Fallback->d3d) fallback = g_Fallback->d3d->srv;
    }
    if (!texture) {
        GR_BoundTextures[stage] = nullptr;
        GR_D3D_Context->PSSetShaderResources(static_cast<uint32_t>(stage), 1, &fallback);
        ++g_BindCount;
        return;
    }
    if (!GR_BoundTextures[stage]) D3DStateCache_MarkDirty(kStateSampler0 << stage);
    GR_BoundTextures[stage] = texture;
    GR_Texture_EnsureGPU(texture, true,
                         static_cast<int>(RenderStateManager::GetSamplerState(stage, SS_MIPENABLE)), nullptr,
                         0, 0);
    gpu::ShaderResourceView* view = texture->d3d ? texture->d3d->srv : nullptr;
    if (!view) {
        view = fallback;
        GR_BoundTextures[stage] = nullptr;
    }
    GR_D3D_Context->PSSetShaderResources(static_cast<uint32_t>(stage), 1, &view);
    ++g_BindCount;
}

void GR_UnbindAllTextures() {
    for (int stage = 0; stage < 8; ++stage) GR_BindTextureStage(stage, nullptr, true);
}

uint64_t GR_TextureBindCount() {
    return g_BindCount;
}

// ---- Render targets ----

const RenderTargetEntry& GR_RenderTargetTop() {
    return g_Stack[g_Top];
}

int GR_RenderTargetTopIndex() {
    return g_Top;
}

bool GR_PushRenderTarget() {
    if (g_Top >= kStackEntries - 1) return false;
    g_Stack[g_Top + 1] = g_Stack[g_Top];
    ++g_Top;
    return true;
}

bool RestoreRenderTarget() {
    VertexBuilder_Flush();
    if (g_Top > 0) --g_Top;
    GR_ApplyRenderTargets();
    return true;
}

bool GR_SetRenderTarget(int slot, GRTexture* colour, GRTexture* depth) {
    VertexBuilder_Flush();
    if (slot < 0 || slot > 3) return false;
    RenderTargetEntry& top = g_Stack[g_Top];
    top.colours[slot] = colour;
    if (slot == 0) top.depth = depth ? depth : colour;
    GR_ApplyRenderTargets();
    return true;
}

void GR_ApplyRenderTargets() {
    if (!GR_D3D_Device) return;
    const RenderTargetEntry& top = g_Stack[g_Top];
    gpu::RenderTargetView* views[4] = {};
    bool anyColour = false;
    for (int i = 0; i < 4; ++i) {
        GRTexture* t = top.colours[i];
        if (!t) continue;
        GR_Texture_EnsureGPU(t, false, -1, nullptr, 0, 0);
        if (t->d3d && (t->d3d->flags & 2)) t->d3d->flags |= 1; // about to be drawn into
        views[i] = t->d3d ? t->d3d->rtv : nullptr;
        anyColour |= views[i] != nullptr;
        for (int stage = 0; stage < 8; ++stage) {
            if (GR_BoundTextures[stage] == t) GR_BindTextureStage(stage, nullptr, true);
        }
    }
    gpu::DepthStencilView* depth = nullptr;
    if (top.depth) {
        GR_Texture_EnsureGPU(top.depth, false, -1, nullptr, 0, 0);
        depth = top.depth->d3d ? top.depth->d3d->dsv : nullptr;
    }
    if (!anyColour && !depth) {
        views[0] = Display_BackBufferView();
        depth = Display_BackBufferDepthView();
    }
    GR_D3D_Context->OMSetRenderTargets(4, views, depth);
}

void GR_ResetRenderTargets() {
    memset(g_Stack, 0, sizeof g_Stack);
    g_Top = 0;
}

void GR_SetViewport(int x, int y, int width, int height) {
    g_Viewport[0] = x, g_Viewport[1] = y, g_Viewport[2] = width, g_Viewport[3] = height;
    memcpy(g_Scissor, g_Viewport, sizeof g_Scissor);
    if (!GR_D3D_Device) return;
    const gpu::Viewport viewport{float(x), float(y), float(width), float(height), 0.0f, 1.0f};
    GR_D3D_Context->RSSetViewports(1, &viewport);
    const gpu::Rect scissor{x, y, x + width, y + height};
    GR_D3D_Context->RSSetScissorRects(1, &scissor);
}

void GR_SetScissor(int x, int y, int width, int height) {
    g_Scissor[0] = x, g_Scissor[1] = y, g_Scissor[2] = width, g_Scissor[3] = height;
    if (!GR_D3D_Device) return;
    const gpu::Rect scissor{x, y, x + width, y + height};
    GR_D3D_Context->RSSetScissorRects(1, &scissor);
}

void GR_GetViewport(int* x, int* y, int* width, int* height) {
    *x = g_Viewport[0], *y = g_Viewport[1], *width = g_Viewport[2], *height = g_Viewport[3];
}

// ---- Device-wide textures ----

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
}

int GR_MaxTextureSize() {
    return g_MaxTextureSize;
}

void GR_CreateSystemTextures() {
    GR_ReleaseSystemTextures();
    g_Fallback = GR_Texture_Create(16, 16, 0, kTexCreateSystem, TEXFMT_RGBA8);
    memset(g_Fallback->pixels, 0xFF, PixelBytes(16, 16, TEXFMT_RGBA8));
    GR_RecreateScreenTexture();
}

void GR_ReleaseSystemTextures() {
    if (g_Fallback) GR_Texture_Free(g_Fallback);
    if (g_Screen) GR_Texture_Free(g_Screen);
}

void GR_RecreateScreenTexture() {
    if (g_Screen) GR_Texture_Free(g_Screen);
    g_Screen =
        GR_Texture_Create(std::max(1, Display_BackBufferWidth()), std::max(1, Display_BackBufferHeight()), 0,
                          kTexCreateRenderTarget | kTexCreateSystem, TEXFMT_RGBA8);
}

GRTexture* GR_ScreenTexture() {
    return g_Screen;
}

GRTexture* GR_FallbackTexture() {
    return g_Fallback;
}
