// The texture table: one slot per texture page the game can draw from. The data file's TXTR pages
// take their slots when it loads; pages made at run time (added images, font atlases, bitmaps,
// pages of groups added by scripts) take a free slot or grow the table.
//
// A page's texture is made on demand: asking for a page that has none queues its load with the
// texture load manager (texture_load_manager.h) and, until the load completes, lends the page the
// texture of a placeholder (the placeholder sprite's first frame, else the fallback texture of the
// embedded images), so drawing never waits.
//
// Invariants:
//   - a slot is free (inUse 0) or holds a page; free slots are reused first, lowest index first;
//     otherwise the table grows by one slot (records never move: the table holds pointers);
//   - a page owns its texture unless borrowed is set; a borrowed texture is never freed through
//     the borrower, and is replaced when the page's own load completes;
//   - a page of the data file (dataFilePage >= 0) keeps its slot for the whole run; a run-time page
//     (dataFilePage -1) gives its slot back when it is unloaded.
//
// Main thread only: loading work done elsewhere reaches pages when the main thread steps the
// manager's requests.
#pragma once

#include <cstddef>
#include <cstdint>

struct GRTexture;
class CBitmap32;

struct TexturePage {
    GRTexture* texture;     // owned unless borrowed
    uint16_t width, height; // logical size in texels
    float texelWidth;       // 1 / width of the texture actually created
    float texelHeight;      // 1 / height of the texture actually created
    uint16_t textureWidth;  // size of the texture actually created
    uint16_t textureHeight;
    int32_t mipLevels;    // from the TXTR record; copied into every texture made for the page
    int32_t dataFilePage; // TXTR number; -1 made at run time; -2 a page of a script-added group
    int32_t groupFile;    // number of the page within its group's files (its file name)
    int32_t group;        // texture group index, -1 for none
    int32_t failed;       // -1 once a load of the page has failed (kept while the slot lives)
    uint8_t inUse;        // the slot holds a page
    uint8_t borrowed;     // texture is another page's, lent to this one
    uint8_t internal;     // of a group named "__BR__...": loaded whatever the loading mode
};

// Data-file page numbers of pages that are not in the TXTR chunk.
inline constexpr int32_t kPageMadeAtRunTime = -1;
inline constexpr int32_t kPageOfAddedGroup = -2;

// ---- Slots and creation ----

// A cleared slot (group -1, data-file page -1, internal 0) -> its index.
int32_t TexturePage_Alloc();
// A page of an encoded image (the texture reads its header only and decodes when first drawn), or,
// without bytes, a 1 x 1 page without texture whose file is loaded later. Bytes in the game data
// stay there; other bytes become the texture's. The TXTR loader and script-added groups use it.
int32_t TexturePage_AddFromImage(const void* bytes, size_t size, bool scalable);
// The same for a run-time image (not scalable); the page takes its size from the header.
int32_t TexturePage_CreateFromImage(const void* bytes, size_t size);
// A page of raw texels when the byte size is width x height x the format's bytes per texel or flag
// 0x80 is set (never more than the byte size is read; texels past it are zero), else of the bytes
// decoded as an encoded image (copied first: the caller keeps its bytes) -> -1 when no texture
// can be made of them.
int32_t TexturePage_CreateFromPixels(int width, int height, const void* pixels, uint32_t byteSize,
                                     int32_t format, uint32_t flags);
// An rgba8unorm page of the bitmap's pixels -> -1 for an invalid bitmap.
int32_t TexturePage_CreateFromBitmap32(const CBitmap32& bitmap);
// An rgba8unorm page of white texels with the given alphas (font atlases) -> -1 on failure.
int32_t TexturePage_CreateFromAlpha8(int width, int height, const uint8_t* alpha);
// A page with an empty texture: a render target, a depth texture (depth without render target),
// else texel memory. Targets and depth textures carry kTexNeedsClear.
int32_t TexturePage_CreateEmpty(int width, int height, bool renderTarget, bool depth, int32_t format);

// ---- Finding and loading ----

// The record when the slot holds a page, no loading.
TexturePage* TexturePage_Find(int32_t index);
// Slots in the table, free ones included.
int32_t TexturePage_Count();

// Whether the page is ready to draw, queueing its load (or its dynamic group's, with wholeGroup)
// when it is not. allowPending: a queued load counts as ready. force: load even while the manager's
// autoload is off. synchronous: load now on this thread. false for a free or missing slot.
bool TexturePage_EnsureLoaded(int32_t index, bool allowPending = false, bool force = false,
                              bool synchronous = false, bool wholeGroup = false);
// The page ready to draw: its own texture, or a placeholder's lent to it while its load is pending
// -> null for a missing page, or when there is neither its own texture nor a placeholder.
// Prints "State error for texture %d\n" when a page has a texture of its own but its load state
// says it is not ready (the page is used unchanged).
TexturePage* TexturePage_Get(int32_t index, bool allowPending = false, bool force = false,
                             bool synchronous = false, bool wholeGroup = true);
// The page's own texture after TexturePage_Get with whole-group loading: null while it is
// borrowed or missing (surfaces and pixel reads use it).
GRTexture* TexturePage_GetTexture(int32_t index);

// A load completed (the texture load manager): the page takes its own texture, dropping a lent one,
// with its size (and texel sizes) from the image header and the page's mip levels.
void TexturePage_SetLoadedTexture(int32_t index, GRTexture* texture, int width, int height);

// ---- Unloading ----

// Frees the page's own texture (never a borrowed one) and clears it; its group is no longer
// loaded. A run-time page (data-file page -1) also frees its slot and has its pending loads cancelled.
void TexturePage_Unload(int32_t index);
// Recomputes the status of the page's texture group (a page in use only).
void TexturePage_UpdateGroupStatus(int32_t index);
// Game end: waits for the manager's background work, frees every own texture, marks every group
// not loaded, frees every record and the table, and empties the surface table.
void TexturePage_ResetAll();
// Frees every record and the table without touching textures.
void TexturePage_FreeAll();

// ---- What scripts ask of textures ----

// The share of the created texture that the page's logical size covers (width x texel width);
// 1.0 for -1, a value that names no page in use, or a page that cannot be had. The value is a
// script texture value (texture_value.h).
float Texture_GetWidth(intptr_t texture);
float Texture_GetHeight(intptr_t texture);
// Loads the page (forced: also with autoload off) and passes its texture to the back end's preload
// hook.
void Texture_Preload(int32_t index);
void Texture_SetPriority(int32_t index, float priority);
bool Texture_IsFormatSupported(int32_t format);
// Releases the device objects of every texture (all), or of every texture but the display's own.
void Texture_FlushAll(bool all);

// "Loaded texture - ..." lines of the texture loader (texture_debug_messages).
extern bool g_TextureDebugMessages;

// ---- The white texture ----

// The 1 x 1 opaque white page untextured primitives are batched with: made by the display at
// start-up (WhiteTexture_Create), freed at its shut-down. WhiteTexture() is its texture, made again
// while a display exists when the table lost it; null without a display.
void WhiteTexture_Create();
void WhiteTexture_Free();
GRTexture* WhiteTexture();
