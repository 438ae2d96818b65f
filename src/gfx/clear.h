// Clearing the render target.
//
// LEAST(gfx): records the colour of the last clear; there are no pixels to clear yet.
#pragma once

#include <cstdint>

inline constexpr uint32_t kClearColour = 1;
inline constexpr uint32_t kClearDepthBuffer = 2;
inline constexpr uint32_t kClearStencilBuffer = 4;

// Clears the target: flag 1 colour (red in the low byte, alpha in the top), 2 depth, 4 stencil.
void Graphics_Clear(uint32_t colour, float depth, int stencil, uint32_t flags);
// The colour of the last colour clear.
uint32_t Graphics_LastClearColour();
