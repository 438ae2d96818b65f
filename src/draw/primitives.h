// The untextured primitives of the drawing built-ins, written straight into the vertex batch with
// the white texture. Coordinates are room coordinates; each vertex takes the current draw depth.
//
// Colours: the single-colour forms use the packed draw colour; the forms that take colours pack
// each with the draw alpha (a colour's own top byte is never used). Outline arguments are a byte
// compared with 1: exactly 1 draws the outline, any other value fills.
//
// The primitive offset (draw_state.h) is added to all points, or, for rectangles, to the far
// corner only; a rectangle's maximum x or y that is a whole number is then nudged by 0.01 x the
// offset of its axis. The typed DrawRectangle and DrawPointColour are in draw_entries.h.
#pragma once

#include <cstdint>

void GR_Draw_Point(float x, float y);
void GR_Draw_Line(float x1, float y1, float x2, float y2);
void GR_Draw_LineColour(float x1, float y1, float x2, float y2, int32_t colour1, int32_t colour2);
// A quad of the given width along the line; a zero-length line draws nothing.
void GR_Draw_LineWidth(float x1, float y1, float x2, float y2, float width);
void GR_Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, int32_t colour1,
                             int32_t colour2);
// Corners top-left, top-right, bottom-right, bottom-left take colour1 .. colour4.
void GR_Draw_RectangleColour(float x1, float y1, float x2, float y2, int32_t colour1, int32_t colour2,
                             int32_t colour3, int32_t colour4, uint8_t outline);
// The corner width and height are those of the ellipse that rounds each corner.
void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                       uint8_t outline);
void GR_Draw_RoundRectColour(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                             int32_t centreColour, int32_t edgeColour, uint8_t outline);
void GR_Draw_Circle(float x, float y, float radius, uint8_t outline);
void GR_Draw_CircleColour(float x, float y, float radius, int32_t centreColour, int32_t edgeColour,
                          uint8_t outline);
void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, uint8_t outline);
void GR_Draw_EllipseColour(float x1, float y1, float x2, float y2, int32_t centreColour, int32_t edgeColour,
                           uint8_t outline);
void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, uint8_t outline);
void GR_Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, int32_t colour1,
                            int32_t colour2, int32_t colour3, uint8_t outline);
// A line with a head at (x2, y2) min(size, length) long and two thirds as wide; nothing when the
// line has no length.
void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size);
// Light (white) upper-left and dark (grey) lower-right halves, swapped unless up is exactly 1,
// with a face in the draw colour 2 pixels in.
void GR_Draw_Button(float x1, float y1, float x2, float y2, uint8_t up);
// Direction: 0 left to right, 1 right to left, 2 top to bottom, 3 bottom to top (others as 0).
// The amount is clamped to 0..100; its colour mixes min to mid below 50 and mid to max above.
void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, int32_t backColour,
                       int32_t minColour, int32_t midColour, int32_t maxColour, int32_t direction,
                       uint8_t showBack, uint8_t showBorder);
