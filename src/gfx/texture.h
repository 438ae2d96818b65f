// GRTexture, the runner's texture object behind every texture page, surface, font page and
// run-time image.
//
// A texture is made cheaply, from pixels, as an empty render target or depth texture, or from an
// encoded image in memory; its device objects are made on first use (SetupD3DTexture: the image is
// decoded only then), may be dropped and remade at any time (flush, device reset, a change of the
// mip mode), and are remade when the device generation moved on (the device was recreated).
//
// Row 0 of every texture, pixel block and read-back is the top row. Sizes of pixel blocks are
// computed in 64 bits. Main thread only.
//
// The sampler stages are texture_stages.h, the render-target stack, viewport and scissor
// render_targets.h.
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

// Texture format codes; 1 to 5 and 16 are the block-compressed images of DDS files.
enum TextureFormat : int32_t {
    TEXFMT_BC1 = 1, // also 2
    TEXFMT_BC2 = 3, // also 4
    TEXFMT_BC3 = 5,
    TEXFMT_RGBA8 = 6,    // surface_rgba8unorm
    TEXFMT_DEPTH = 8,    // depth
    TEXFMT_R16F = 9,     // surface_r16float
    TEXFMT_R32F = 10,    // surface_r32float
    TEXFMT_RGBA4 = 11,   // surface_rgba4unorm: Direct3D's B4G4R4A4 (blue in the low four bits)
    TEXFMT_R8 = 12,      // surface_r8unorm
    TEXFMT_RG8 = 13,     // surface_rg8unorm
    TEXFMT_RGBA16F = 14, // surface_rgba16float
    TEXFMT_RGBA32F = 15, // surface_rgba32float
    TEXFMT_BC7 = 16,
};

// Texture flags.
inline constexpr uint32_t kTexNotScalable = 0x2; // the image is not halved by the global texture scale
inline constexpr uint32_t kTexMipsWanted = 0x10; // "marked" for mip mode 2
inline constexpr uint32_t kTexHasMips = 0x20;    // the device texture has a mip chain
inline constexpr uint32_t kTexCanMip = 0x40;     // an RGBA8 texture with texels
inline constexpr uint32_t kTexResident = 0x80;   // the device objects exist
inline constexpr uint32_t kTexSystem = 0x100;    // kept when all textures are flushed
inline constexpr uint32_t kTexDepth = 0x200;
inline constexpr uint32_t kTexOwnMips = 0x400; // the image brings its own levels

// Creation flags of GR_Texture_Create and GR_Texture_CreateFromPixels.
inline constexpr uint32_t kTexCreateRenderTarget = 0x2;
inline constexpr uint32_t kTexCreateDepth = 0x4;
inline constexpr uint32_t kTexCreateMips = 0x20;
inline constexpr uint32_t kTexCreateSystem = 0x40;
inline constexpr uint32_t kTexCreateRawCopy = 0x80; // copy the pixel bytes as they are

// Flags of the device record.
inline constexpr uint32_t kTexRecordUnresolved = 1;   // the multisample texture holds unresolved drawing
inline constexpr uint32_t kTexRecordMultisampled = 2; // drawing goes to the multisample texture

// The device objects of a texture.
struct GRTextureD3D {
    gpu::Texture2DDesc desc; // of the main texture
    gpu::Texture2D* texture = nullptr;
    gpu::ShaderResourceView* srv = nullptr;
    gpu::Texture2D* multisample = nullptr; // a render target's drawing, resolved into texture
    gpu::RenderTargetView* rtv = nullptr;
    gpu::DepthStencilView* dsv = nullptr;
    uint32_t generation = 0; // the device generation it was made under
    uint32_t flags = 0;      // kTexRecord*
};

struct GRTexture {
    int32_t format = TEXFMT_RGBA8;
    int32_t width = 0, height = 0;
    // The most extra mip levels wanted (0: no limit), or the level count of an image with its own.
    int32_t mipLimit = 0;
    int32_t id = -1; // the texture-table index it serves
    int32_t sampleCount = 1;
    uint32_t flags = 0;
    GRTextureD3D* d3d = nullptr; // null while it has no device objects
    uint8_t* pixels = nullptr;   // the CPU copy (owned); null for targets, depth and image textures
    GRTexture* next = nullptr;   // the list of all textures, newest first
    // The encoded image it decodes, owned unless it lies in the game data or the built-in images.
    const uint8_t* source = nullptr;
    size_t sourceSize = 0;
    // The device generation under which making the device objects was refused (too large, an image
    // that does not decode); 0: none. It is not tried again until the device is recreated.
    uint32_t refusedGeneration = 0;
};

// What the texture table reads back from a creation.
struct TextureInfo {
    int32_t width, height, bitsPerPixel, mipLevels, format, index;
};

int Texture_BytesPerPixel(int32_t format);
// 8 for BC1, 16 for the other block formats, 0 for a format without blocks.
int Texture_BlockBytes(int32_t format);
gpu::Format Texture_DXGIFormat(int32_t format);
// "rgba8unorm", "r16float" ... for messages; "unknown" for other codes.
const char* Texture_FormatName(int32_t format);

// An empty texture: a render target (flag 2), a depth texture (flag 4 without 2) or pixel memory
// for width x height texels, not filled. A 0 x 0 texture when either size is 0 or below; null when
// the pixel memory cannot be had. Sizes above the largest dimension are clamped, except for render
// targets and depth textures.
GRTexture* GR_Texture_Create(int width, int height, int mipLimit, uint32_t flags, int32_t format);
// A texture whose pixel memory is filled from pixels (flag 0x80: copied unchanged, else through
// Graphics::CopySurface) -> null when they do not fit.
GRTexture* GR_Texture_CreateFromPixels(const void* pixels, uint32_t size, int width, int height,
                                       TextureInfo* info, int32_t format, uint32_t flags);
// A texture of an encoded image recognised by its leading bytes: "RAW " (u32 width, height and
// pixel kind at bytes 4, 8 and 12, 1 for RGBA4 texels, texels from byte 16; refused when shorter
// than its texels), "GIF8", the PNG signature, "fioq" or "2zoq", FF D8 FF, "DDS ". The size comes
// from the header ("an error occured" and a 1 x 1 texture when it cannot be read); the image is
// decoded when the device texture is made. Null for any other bytes. The texture takes the bytes
// over (freeing them with itself) unless they lie in the game data or the built-in images.
GRTexture* Texture_CreateFromImage(const void* image, size_t size, TextureInfo* info, bool scalable);
namespace Graphics {
// Copies pixels into the texture's memory (and its device texture), repeating the last column and
// row once past the image's edge -> 1 (also when there is nothing to copy), or 0 on a format or
// size mismatch.
int CopySurface(GRTexture* texture, int width, int height, const void* pixels, uint32_t size, int32_t format);
} // namespace Graphics

// Makes the device objects (mip mode: 0 off, 1 on, 2 marked textures only, -1 as they come).
// Pixels (with their size) stand in for the decoded image of a texture made from one.
void SetupD3DTexture(GRTexture* texture, int mipMode, const void* pixels, int width, int height);
// Makes the device objects current: remade when missing, stale or of the wrong mip state; with
// resolve, unresolved multisampled drawing is resolved into the texture.
void GR_Texture_EnsureGPU(GRTexture* texture, bool resolve, int mipMode, const void* pixels, int width,
                          int height);
// EnsureGPU with resolve and the mip mode of stage 0.
void GR_Texture_Prefetch(GRTexture* texture);
void GR_Texture_PrefetchWithPixels(GRTexture* texture, const void* pixels, int width, int height);
// Drops the device objects, keeps the texture (the batch and the target stack forget it).
void GR_Texture_Flush(GRTexture* texture);
void GR_Texture_ReleaseGPU(GRTexture* texture);
// Drops the device objects of every texture (the device is going away).
void GR_Texture_ReleaseAllGPU();
// Destroys a texture; refused with a runtime error while it is a colour target of the stack.
void GR_Texture_Free(GRTexture* texture);
// The list of all textures, newest first.
GRTexture* GR_Texture_First();

// Called whenever a texture gains (true) or loses its device objects: the texture table's group
// status and the texture log join here.
using TextureResidencyHook = void (*)(GRTexture* texture, bool resident);
void GR_Texture_SetResidencyHook(TextureResidencyHook hook);

// ---- Copies between memory and textures ----

// A new block (MemMgr) of width x height texels of the texture's format holding the rectangle,
// zeros where it lies outside the texture -> null when the rectangle misses the texture or a size
// is not positive. The caller frees it.
uint8_t* GR_Texture_ReadRect(GRTexture* texture, int x, int y, int width, int height);
uint8_t* GR_Texture_ReadRectOf(GRTexture* texture, int x, int y, int width, int height);
// GR_Texture_ReadRect of the screen texture, reporting its format.
uint8_t* GR_Screen_GrabRect(int x, int y, int width, int height, int32_t* format);
// Writes packed rows of width x height texels into the device texture, clipped to it.
void GR_Texture_WriteRect(const void* pixels, GRTexture* texture, int x, int y, int width, int height);
// Re-uploads a rectangle of the pixel memory -> false without texture or pixel memory.
bool GR_Texture_UpdateRect(GRTexture* texture, int x, int y, int width, int height);
// A new block of width x height floats, the depth of each texel (24 bits over 16777215) -> null for
// a multisampled texture or one without device objects.
float* GR_Texture_ReadDepth(GRTexture* texture);
// Writes each float clamped to 0..1 as the 24-bit depth, keeping the texels' stencil bytes -> false
// below feature level 10_1, or for a multisampled texture or one without device objects.
bool GR_Texture_WriteDepth(const float* depths, GRTexture* texture);
// Draws the source rectangle (sx, sy, width, height) at (x, y) of the current target, which must be
// the destination: orthographic for the destination's size, then the matrices, viewport and
// scissor are put back.
void GR_Texture_DrawRectInto(GRTexture* destination, int x, int y, GRTexture* source, int sx, int sy,
                             int width, int height);

// ---- Device-wide ----

// Whether a surface format can be a 2D texture, sampled, drawn into and blended on the device
// (without one: 6, 9, 10, 12, 13, 14 and 15).
bool GR_IsSurfaceFormatSupported(int32_t format);
// The largest texture dimension from the device's feature level (2048 without a device).
void GR_UpdateMaxTextureSize();
int GR_MaxTextureSize();
// The fallback texture (16 x 16 opaque white, bound wherever no texture is) and the screen texture,
// the display's frame texture (the window's client size, at least 1 x 1, the frame's render target
// when no surface is set) with its own depth texture (24-bit depth, 8-bit stencil).
void GR_CreateSystemTextures();
void GR_ReleaseSystemTextures();
// Frees and makes again the screen texture and its depth texture (a resize, a swap chain made again).
void GR_RecreateScreenTexture();
GRTexture* GR_ScreenTexture();
GRTexture* GR_ScreenDepthTexture();
GRTexture* GR_FallbackTexture();
