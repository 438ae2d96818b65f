// Typed entries of the drawing built-ins that compiled scripts call directly, with native
// arguments and no argument-count checks. Each behaves as its built-in does.
#pragma once

#include <cstdint>

// Draw colour = the colour's low 24 bits with the alpha byte on top -> the new packed colour.
uint32_t DrawSetColour(int32_t colour);
// Alpha byte = AlphaToByte(alpha), which also becomes the draw colour's top byte -> the packed colour.
uint32_t DrawSetAlpha(float alpha);
// The rectangle in the draw colour; outline exactly 1 draws the outline, any other value fills.
void DrawRectangle(float x1, float y1, float x2, float y2, uint8_t outline);
// One point in the colour packed with the draw alpha.
void DrawPointColour(float x, float y, int32_t colour);
