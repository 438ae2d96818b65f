// The swap chain's change test and the frame copy onto the back buffer.
//
// LEAST(gfx): the swap chain is always resized rather than recreated (unless forced), and the frame
// texture is copied as it is: the part both share, from the top-left, until the copy draws through
// the shader programs with scaling.
#pragma once

#include <cstdint>

struct GRTexture;
namespace gpu {
class Texture2D;
}

// Whether the swap chain must be made again for these screen flags rather than resized.
bool Display_SwapChainNeedsRecreate(uint32_t flags);
// Copies the frame texture onto the back buffer.
void Display_BlitToSwapChain(GRTexture* frame, gpu::Texture2D* backBuffer);
