// The draw colour and alpha that draws without colours of their own use, and the corner colours
// of a quad made from them.
//
// LEAST(draw): the state the drawing built-ins keep (draw_set_colour, draw_set_alpha and the
// corner-marking switch come with them); white and opaque until something sets them.
#pragma once

#include <cstdint>

uint32_t GR_Draw_GetColour(); // 0xBBGGRR
float GR_Draw_GetAlpha();     // 0..1
void GR_Draw_SetColour(uint32_t colour);
void GR_Draw_SetAlpha(float alpha);
// The four corner colours (top-left, top-right, bottom-right, bottom-left) of a colour and an
// alpha: each (alpha x 255 truncated, clamped to 0..255) << 24 | (colour & 0xFFFFFF), the vertex
// word whose bytes are red, green, blue, alpha.
void GR_GetQuadColours(uint32_t colour, float alpha, uint32_t out[4]);
