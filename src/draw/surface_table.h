// Surfaces: off-screen render targets owned by the game, addressed by integer ids. A surface is a
// colour texture of one of eight formats with an optional depth texture, both pages of the texture
// table. Drawing is redirected into surfaces through the surface-target stack (surface_stack.h).
//
// Invariants:
//   - ids come from one counter that starts at 0 and only moves forward: an id is never reused
//     within a run;
//   - the table is 128 chains chosen by id & 127, never rehashed; a new node goes to the end of
//     its chain and lookups walk a chain from its start;
//   - an entry's colour texture is -1 only while the surface is being made again (a resize);
//     a failed re-creation removes the entry.
//
// Main thread only.
#pragma once

#include <cstdint>

class TBitmap;

// The id that means "no application surface".
inline constexpr int32_t kNoApplicationSurface = static_cast<int32_t>(0xFEEEDEAD);

struct SurfaceEntry {
    int32_t id;
    int32_t colourTexture; // texture-table index; -1 while being made again
    int32_t depthTexture;  // texture-table index; -1 without a depth buffer
    int32_t width, height; // as made (0 while being made again)
};

// Surface formats (texture formats of the same numbers); any other value is no surface format.
bool GR_Surface_IsValidFormat(int32_t format);
// "surface_rgba8unorm" ... "surface_rgba32float", "surface_unknown" for any other value.
const char* GR_Surface_FormatName(int32_t format);

// Whether new and re-created surfaces get a depth texture (true at start; surface_depth_disable
// stores the negation of its argument).
extern bool g_SurfaceDepthEnabled;

// The application surface's id (kNoApplicationSurface while there is none; the frame draw owns its
// life) and the size stored for it (-1 x -1 before it is first made).
int32_t GR_Surface_GetApplicationSurface();
void GR_Surface_SetApplicationSurface(int32_t id);
// A new rgba8unorm surface that becomes the application surface, its size stored -> its id, or -1
// (no application surface then).
int32_t GR_Surface_CreateApplicationSurface(int32_t width, int32_t height);

// ---- Table and queries ----

// id < 0: a new surface -> its id; id >= 0: that entry's textures made again -> the id. -1 when
// the entry does not exist or a texture cannot be made (the entry is then removed; for the
// application surface the stored size becomes 1 x 1).
int32_t GR_Surface_Create(int32_t width, int32_t height, int32_t id, int32_t format);
bool GR_Surface_Exists(int32_t id);
SurfaceEntry* GR_Surface_Get(int32_t id);
// The application surface's id answers its stored size even without an entry; otherwise -1 when
// the id has none.
int32_t GR_Surface_GetWidth(int32_t id);
int32_t GR_Surface_GetHeight(int32_t id);
// The colour texture's format, 0 when absent or not loaded.
int32_t GR_Surface_GetFormat(int32_t id);
int32_t GR_Surface_GetTexture(int32_t id);
int32_t GR_Surface_GetDepthTexture(int32_t id);
bool GR_Surface_HasDepth(int32_t id);
// Surfaces in the table.
int32_t GR_Surface_Count();

// ---- Life cycle ----

// Refused with "Surface in use via surface_set_target(). It can not be resized until it has been
// removed from the surface stack." while in use; the depth texture follows the depth switch as it
// is now. False when the surface could not be made again (it is then gone).
bool GR_Surface_Resize(int32_t id, int32_t width, int32_t height);
// Frees both textures (one pop first when the surface is a current target) -> the entry, kept.
SurfaceEntry* GR_Surface_Release(int32_t id);
// Releases and removes the surface; the application surface only when forced.
void GR_Surface_Free(int32_t id, bool force);
// Every surface, after the target stacks are emptied so that nothing bound or saved names a freed
// texture; no application surface afterwards (device resets and release, game end).
void GR_Surface_FreeAll();

// ---- Reading ----

// A new 32-bit bitmap (the caller's) of the rectangle; parts outside the surface are zero -> null
// without a device, surface or texture, for a format other than rgba8unorm, a size that is not
// positive or a pixel block beyond 32 bits.
TBitmap* GR_Surface_Screenshot_Part(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
