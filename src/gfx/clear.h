// Clearing the bound render targets.
#pragma once

#include <cstdint>

inline constexpr uint32_t kClearColour = 1;
inline constexpr uint32_t kClearDepthBuffer = 2;
inline constexpr uint32_t kClearStencilBuffer = 4;

// Clears the targets of the render-target stack's top entry (the back buffer when it holds no
// colour texture): flag 1 colour (red in the low byte, alpha in the top), 2 depth, 4 stencil (its
// low 8 bits). When the viewport is exactly the first target's size the device clears; otherwise,
// so that pixels outside the viewport stay, a quad over the viewport is drawn into each colour
// target in turn with the built-in shaders (a current user shader set aside), identity matrices and
// forced states (depth written only with flag 2, colour only with flag 1), and everything is put
// back. Nothing without a device or with flags 0.
void Graphics_Clear(uint32_t colour, float depth, int stencil, uint32_t flags);
// The colour of the last direct colour clear.
uint32_t Graphics_LastClearColour();
