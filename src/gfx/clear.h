// Clearing the bound render targets.
#pragma once

#include <cstdint>

inline constexpr uint32_t kClearColour = 1;
inline constexpr uint32_t kClearDepthBuffer = 2;
inline constexpr uint32_t kClearStencilBuffer = 4;

// Clears the targets of the render-target stack's top entry (the back buffer when it holds no
// colour texture): flag 1 colour (red in the low byte, alpha in the top), 2 depth, 4 stencil.
// When the viewport covers the target the device clears it; otherwise a quad per target is drawn,
// so pixels outside the viewport stay. Nothing without a device or with flags 0.
// LEAST(gfx): the quad path clears the first colour target only, and draws with the built-in
// shaders whatever user shader is set.
void Graphics_Clear(uint32_t colour, float depth, int stencil, uint32_t flags);
// The colour of the last direct colour clear.
uint32_t Graphics_LastClearColour();
