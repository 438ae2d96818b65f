// Texture-page quad drawing: every textured rectangle (sprite frames, surfaces, backgrounds, glyphs,
// particles) becomes vertices of the batch here.
//
// Two forms of each drawer: the page form draws a texture page (or a rectangle of it) and draws
// only when the page is loaded (a page still loading in the background is skipped); the entry form
// draws a trimmed frame, a TPageEntry whose target offsets place the stored rectangle inside the
// untrimmed frame, and fetches its page with TexturePage_Get, which lends a placeholder texture
// while the page loads.
//
// A quad is 6 vertices of a triangle list in the 24-byte layout (u, v, colour, x, y, z), in the
// order top-left, top-right, bottom-right, bottom-right, bottom-left, top-left, at the current draw
// depth; texture coordinates are texels times the page's texel size. Angles are radians: a corner
// at offset (dx, dy) from the drawing position (x, y) lands at
// (x + cos a dx + sin a dy, y - sin a dx + cos a dy), and below a threshold no rotation is applied
// (0.001 for the plain and part forms, 0.0001 for the general forms).
//
// Each returns false when nothing could be drawn because the page (or entry) is missing. Main
// thread only.
#pragma once

#include <cstdint>

struct GRTexture;
struct TPageEntry;

// What the drawers ask of the drawing layer above, registered at start-up.
struct TextureDrawHooks {
    // The current draw alpha, 0..1 (1 while none is registered).
    float (*drawAlpha)();
    // Whether a camera is active whose matrices are not a 2D view (none registered: false).
    bool (*perspectiveCameraActive)();
};
extern TextureDrawHooks g_TextureDrawHooks;

// ---- Entry forms ----

// The frame with its origin at (x, y), scaled and rotated; a target width or height of 0 in the
// entry becomes 1 (the entry is changed).
bool GR_Texture_DrawEntry(TPageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xScale,
                          float yScale, float angle, int32_t colour, float alpha);
// The rectangle (left, top, width, height) of the untrimmed frame, clipped to the stored part and
// mapped onto the page through the ratio of source to target size, with its top-left at (x, y) ->
// true (nothing drawn) when no part of it is stored.
bool GR_Texture_DrawEntryPart(TPageEntry* entry, float left, float top, float width, float height, float x,
                              float y, float xScale, float yScale, float angle, int32_t colour, float alpha);
// As the part form with four corner colours (alpha rounded to the nearest byte), the rectangle
// limited to the target size and texels mapped one to one from the source position.
bool GR_Texture_DrawEntryGeneral(TPageEntry* entry, float left, float top, float width, float height, float x,
                                 float y, float xScale, float yScale, float angle, int32_t colour1,
                                 int32_t colour2, int32_t colour3, int32_t colour4, float alpha);
// The source rectangle stretched onto four corners (top-left, top-right, bottom-right,
// bottom-left); the target offsets are not used.
bool GR_Texture_DrawEntryCorners(TPageEntry* entry, float x1, float y1, float x2, float y2, float x3,
                                 float y3, float x4, float y4, int32_t colour, float alpha);
// The stored rectangle at (x + target x, y + target y), target size, white, the draw alpha.
bool GR_Texture_DrawEntrySimple(TPageEntry* entry, float x, float y);
// The frame repeated over the current view on the tiled axes (cells of the bounding size, mirrored
// for a negative scale); drawn once, unrotated, with a perspective camera or when neither axis
// tiles; nothing (true) for a scale below 0.0001 or a bounding size of 0.
bool GR_Texture_DrawEntryTiled(TPageEntry* entry, float xOrigin, float yOrigin, float x, float y,
                               float xScale, float yScale, bool tileHorizontal, bool tileVertical,
                               int32_t colour, float alpha);

// ---- Page forms ----

// The whole page as an untrimmed frame (a page of width or height 0 first becomes 8 x 8).
bool GR_Texture_Draw(int32_t page, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                     float angle, int32_t colour, float alpha);
// The rectangle (left, top, width, height) of the page with its top-left at (x, y), scaled and
// rotated about (x, y).
bool GR_Texture_DrawPart(int32_t page, float left, float top, float width, float height, float x, float y,
                         float xScale, float yScale, float angle, int32_t colour, float alpha);
// As the part form with four corner colours (alpha truncated to a byte).
bool GR_Texture_DrawGeneral(int32_t page, float left, float top, float width, float height, float x, float y,
                            float xScale, float yScale, float angle, int32_t colour1, int32_t colour2,
                            int32_t colour3, int32_t colour4, float alpha);
// The whole page at (x, y), unscaled, white, the draw alpha.
bool GR_Texture_DrawSimple(int32_t page, float x, float y);
// The page repeated over the region (left, top, width, height) on the tiled axes, each tile a
// four-vertex fan -> false for a scaled tile size of 0 or less (a negative scale).
bool GR_Texture_DrawTiled(int32_t page, float xOrigin, float yOrigin, float x, float y, float xScale,
                          float yScale, bool tileHorizontal, bool tileVertical, float regionLeft,
                          float regionTop, float regionWidth, float regionHeight, int32_t colour,
                          float alpha);

// One quad of the texture: corners (x, y) top-left, top-right, bottom-right, bottom-left; the
// source rectangle in texture coordinates (u0, v0, u1, v1); the corners' colours.
void GR_Texture_EmitQuad(GRTexture* texture, const float corners[8], const float uv[4],
                         const uint32_t colours[4]);
