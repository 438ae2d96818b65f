// Typed entries of the drawing built-ins that compiled scripts call directly, with native
// arguments and no argument-count checks. Each behaves as its built-in does.
#pragma once

#include <cstdint>

class BRObjectBase;
struct RValue;

// Draw colour = the colour's low 24 bits with the alpha byte on top -> the new packed colour.
uint32_t DrawSetColour(int32_t colour);
// Alpha byte = AlphaToByte(alpha), which also becomes the draw colour's top byte -> the packed colour.
uint32_t DrawSetAlpha(float alpha);
// The rectangle in the draw colour; outline exactly 1 draws the outline, any other value fills.
void DrawRectangle(float x1, float y1, float x2, float y2, uint8_t outline);
// One point in the colour packed with the draw alpha.
void DrawPointColour(float x, float y, int32_t colour);

// ---- Sprites (sprite_entries.cpp); frames are sub-image positions, angles degrees ----
//
// `self` is the calling instance or struct. A frame below 0 (not -0.0) means the calling
// instance's image index; from a struct the entry reports "<name>() can only be called with a
// negative index from an instance\n" and draws nothing. A missing sprite reports "Unable to render
// sprite %d\n" and draws nothing.

// The sprite drawn with the colour's low 24 bits; the drawing instance is self while self is an
// instance showing this sprite, else none, and is put back afterwards.
void DrawSpriteExt(BRObjectBase* self, int32_t sprite, float frame, float x, float y, float xScale,
                   float yScale, float angle, int32_t colour, float alpha);
// The plain draw (draw alpha, white); the drawing instance is not touched.
void DrawSprite(BRObjectBase* self, int32_t sprite, float frame, float x, float y);
// The instance as it looks: its image index plus the wrap offset (then cleared), its position,
// scales, angle, blend (unmasked) and alpha, with itself as drawing instance (cleared after).
// Nothing for an instance without a sprite; "draw_self() can only be called from an instance\n"
// for a struct.
void DrawSelf(BRObjectBase* self);
// Part of a frame, unscaled, in white with the draw alpha.
void DrawSpritePart(BRObjectBase* self, int32_t sprite, float frame, float left, float top, float width,
                    float height, float x, float y);
// The frame's texture-page entry as a pointer value in `result` (-1 for sprites without bitmap
// frames); vector and skeleton sprites report (result set only when errors are suppressed), a
// missing sprite reports and leaves the result as it was.
RValue& SpriteGetTexture(RValue& result, int32_t sprite, int32_t frame);

// ---- Colours (colour_functions.cpp) ----

// red + green * 256 + blue * 65536, unclamped (32-bit wrap).
int32_t MakeColourRGB(int32_t red, int32_t green, int32_t blue);
// The colour's bytes through arithmetic shifts.
int32_t ColourGetRed(int64_t colour);
int32_t ColourGetGreen(int64_t colour);
int32_t ColourGetBlue(int64_t colour);

// ---- Window (window_functions.cpp) ----

// The caption as window_set_caption sets it (not forced) -> 0.
int32_t WindowSetCaption(const char* text);

// The font made current (Font_SetCurrent: an index that names no font selects the default font).
void DrawSetFont(int32_t font);
// Text alignments: 1 and 2 kept, any other value 0.
void DrawSetHalign(int32_t align);
void DrawSetValign(int32_t align);

// ---- Surfaces (surface_table.h, surface_stack.h) ----

// The surface as render target of stage 0 with the depth of the depth-id surface (-1: its own).
bool SurfaceSetTarget(int32_t id, int32_t depthId);
// SurfaceResetTarget() pops it (surface_stack.h).

// The surface's colour texture drawn through the texture-page drawers; angles in degrees. A
// missing surface draws nothing (DrawSurfacePartExt reports "Trying to use non-existing surface."
// and returns false).
void DrawSurface(int32_t id, float x, float y);
void DrawSurfaceExt(int32_t id, float x, float y, float xScale, float yScale, float angle, int32_t colour,
                    float alpha);
// Nothing when a size (given or the surface's own) is not above 0.
void DrawSurfaceStretched(int32_t id, float x, float y, float width, float height, int32_t colour,
                          float alpha);
bool DrawSurfacePartExt(int32_t id, float left, float top, float width, float height, float x, float y,
                        float xScale, float yScale, int32_t colour, float alpha);
void DrawSurfaceGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                        float xScale, float yScale, float angle, int32_t colour1, int32_t colour2,
                        int32_t colour3, int32_t colour4, float alpha);
void DrawSurfaceTiled(int32_t id, float x, float y, float xScale, float yScale, bool tileHorizontal,
                      bool tileVertical, float regionLeft, float regionTop, float regionWidth,
                      float regionHeight, int32_t colour, float alpha);
