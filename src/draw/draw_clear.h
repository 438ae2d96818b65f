// Clearing the current render target: each clear flushes the vertex batch first, then clears
// colour (flag 1), depth (2) and stencil (4) through Graphics_Clear.
#pragma once

#include <cstdint>

// Colour, depth 1 and stencil 0; the colour is passed as it is (its top byte is the alpha).
void GR_Draw_Clear(uint32_t colour);
// Colour OR the 0..1 alpha as a byte in bits 24-31, depth 1 and stencil 0.
void GR_Draw_ClearAlpha(uint32_t colour, float alpha);
void GR_Draw_ClearDepth(float depth);
void GR_Draw_ClearStencil(int32_t stencil);
// Only what is given; the colour carries its alpha byte. With nothing given it only flushes.
void GR_Draw_ClearExt(bool colourGiven, uint32_t colour, bool depthGiven, float depth, bool stencilGiven,
                      int32_t stencil);
