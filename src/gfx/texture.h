// GRTexture, the runner's texture object, with the binding of textures to the 8 sampler stages,
// the render-target stack, viewport and scissor, and reading textures back into memory.
//
// A texture is made cheaply from pixels (or as an empty render target or depth texture); its
// device objects are made on first use (SetupD3DTexture), may be dropped and remade at any time,
// and are remade when the device generation moved on (the device was recreated).
//
// LEAST(gfx): textures from encoded images (the image decoders fill them in), mip chains, the
// multisampled render targets and their resolve, depth read and write, rectangle updates and the
// surface copy come with the texture table and surfaces.
#pragma once

#include "platform/gpu/gpu_types.h"

#include <cstddef>
#include <cstdint>

namespace gpu {
class Texture2D;
class ShaderResourceView;
class RenderTargetView;
class DepthStencilView;
} // namespace gpu

// Texture format codes.
enum TextureFormat : int32_t {
    TEXFMT_RGBA8 = 6,    // surface_rgba8unorm
    TEXFMT_DEPTH = 8,    // depth
    TEXFMT_R16F = 9,     // surface_r16float
    TEXFMT_R32F = 10,    // surface_r32float
    TEXFMT_RGBA4 = 11,   // surface_rgba4unorm
    TEXFMT_R8 = 12,      // surface_r8unorm
    TEXFMT_RG8 = 13,     // surface_rg8unorm
    TEXFMT_RGBA16F = 14, // surface_rgba16float
    TEXFMT_RGBA32F = 15, // surface_rgba32float
};

// Texture flags.
inline constexpr uint32_t kTexNotScalable = 0x2;
inline constexpr uint32_t kTexMipsWanted = 0x10;
inline constexpr uint32_t kTexHasMips = 0x20;
inline constexpr uint32_t kTexCanMip = 0x40;
inline constexpr uint32_t kTexResident = 0x80;
inline constexpr uint32_t kTexSystem = 0x100;
inline constexpr uint32_t kTexDepth = 0x200;
inline constexpr uint32_t kTexOwnMips = 0x400;

// Creation flags of GR_Texture_Create and GR_Texture_CreateFromPixels.
inline constexpr uint32_t kTexCreateRenderTarget = 0x2;
inline constexpr uint32_t kTexCreateDepth = 0x4;
inline constexpr uint32_t kTexCreateMips = 0x20;
inline constexpr uint32_t kTexCreateSystem = 0x40;
inline constexpr uint32_t kTexCreateRawCopy = 0x80; // copy the pixel bytes as they are

// The device objects of a texture.
struct GRTextureD3D {
    gpu::Texture2DDesc desc;
    gpu::Texture2D* texture = nullptr;
    gpu::ShaderResourceView* srv = nullptr;
    gpu::Texture2D* multisample = nullptr;
    gpu::RenderTargetView* rtv = nullptr;
    gpu::DepthStencilView* dsv = nullptr;
    uint32_t generation = 0; // the device generation it was made under
    uint32_t flags = 0;      // 1 unresolved drawing, 2 multisampled
};

struct GRTexture {
    int32_t format = TEXFMT_RGBA8;
    int32_t width = 0, height = 0;
    int32_t mipLimit = 0;
    int32_t id = -1; // the texture-table index it serves
    int32_t sampleCount = 1;
    uint32_t flags = 0;
    GRTextureD3D* d3d = nullptr;     // null while it has no device objects
    uint8_t* pixels = nullptr;       // the CPU copy (owned); null for render targets and depth textures
    GRTexture* next = nullptr;       // the list of all textures, newest first
    const uint8_t* source = nullptr; // the encoded image it was made from (not owned), if any
    size_t sourceSize = 0;
};

// What the texture table reads back from a creation.
struct TextureInfo {
    int32_t width, height, bitsPerPixel, mipLevels, format, index;
};

int Texture_BytesPerPixel(int32_t format);
gpu::Format Texture_DXGIFormat(int32_t format);

// An empty texture (render target, depth texture, or pixel memory not filled); a 0 x 0 texture when
// either size is 0.
GRTexture* GR_Texture_Create(int width, int height, int mipLimit, uint32_t flags, int32_t format);
// A texture whose pixel memory is filled from pixels -> null when they do not fit.
GRTexture* GR_Texture_CreateFromPixels(const void* pixels, uint32_t size, int width, int height,
                                       TextureInfo* info, int32_t format, uint32_t flags);
namespace Graphics {
// Copies pixels into the texture's memory (and its device texture) -> 1, or 0 on a format or size
// mismatch.
int CopySurface(GRTexture* texture, int width, int height, const void* pixels, uint32_t size, int32_t format);
} // namespace Graphics
// Makes the device objects (mip mode: 0 off, 1 on, 2 marked only, -1 none).
void SetupD3DTexture(GRTexture* texture, int mipMode, const void* pixels, int width, int height);
// Makes the device objects current: remade when missing, stale or of the wrong mip state.
void GR_Texture_EnsureGPU(GRTexture* texture, bool resolve, int mipMode, const void* pixels, int width,
                          int height);
void GR_Texture_Prefetch(GRTexture* texture);
// Drops the device objects, keeps the texture.
void GR_Texture_Flush(GRTexture* texture);
void GR_Texture_ReleaseGPU(GRTexture* texture);
// Drops the device objects of every texture (the device is going away).
void GR_Texture_ReleaseAllGPU();
void GR_Texture_Free(GRTexture* texture);
// A new block (MemMgr) of width x height texels of the texture's format, zeros outside it -> null
// when the rectangle misses the texture. The caller frees it.
uint8_t* GR_Texture_ReadRect(GRTexture* texture, int x, int y, int width, int height);
// GR_Texture_ReadRect of the screen texture, reporting its format.
uint8_t* GR_Screen_GrabRect(int x, int y, int width, int height, int32_t* format);

// The texture each sampler stage holds on the device (none: the fallback texture is bound).
extern GRTexture* GR_BoundTextures[8];
// Records the texture in the render-state manager and binds it.
void GR_SetTexture(int stage, GRTexture* texture);
void GR_BindTextureStage(int stage, GRTexture* texture, bool force);
// Every stage gets the fallback texture (frame start).
void GR_UnbindAllTextures();
// Device texture bindings counted (the debug overlay's statistics).
uint64_t GR_TextureBindCount();

// The render-target stack: 9 entries of 4 colour textures and a depth texture.
struct RenderTargetEntry {
    GRTexture* colours[4];
    GRTexture* depth;
};
const RenderTargetEntry& GR_RenderTargetTop();
int GR_RenderTargetTopIndex();
bool GR_PushRenderTarget();
bool RestoreRenderTarget();
// Slot 0 without a depth texture: the texture stands for its own depth slot too.
bool GR_SetRenderTarget(int slot, GRTexture* colour, GRTexture* depth);
void GR_ApplyRenderTargets();
// Empties the stack (device release).
void GR_ResetRenderTargets();

// Viewport (depths 0..1) with the same rectangle as scissor; both remembered.
void GR_SetViewport(int x, int y, int width, int height);
void GR_SetScissor(int x, int y, int width, int height);
void GR_GetViewport(int* x, int* y, int* width, int* height);

// The largest texture dimension (2048 before a device exists).
void GR_UpdateMaxTextureSize();
int GR_MaxTextureSize();
// The fallback texture (16 x 16 opaque white, bound wherever no texture is) and the screen texture
// (back-buffer size, the frame's render target when no surface is set).
void GR_CreateSystemTextures();
void GR_ReleaseSystemTextures();
void GR_RecreateScreenTexture();
GRTexture* GR_ScreenTexture();
GRTexture* GR_FallbackTexture();
