// Two services of the display: whether the swap chain must be made again rather than resized, and
// the copy of the frame texture onto the swap chain's back buffer before each present.
#pragma once

#include <cstdint>

// Checks in order, the first that applies answering true with its line on the debug console: the
// vertical sync wanted differs from the swap chain's; the screen flags differ; its full-screen state
// differs from the window record's; the legacy kind it needs (full screen, or flag 0x40000) differs
// from its kind; its output is not available, the window's centre lying on no display ("... will
// recreate"); the display nearest the window's centre is not the one it was made on (no line). An
// offscreen swap chain has no output to compare.
bool Display_SwapChainNeedsRecreate(uint32_t flags);
// Draws the frame texture over the whole back buffer: one white strip quad through the built-in
// textured shaders (a user shader set aside), identity matrices, blending, alpha test, culling and
// depth test off and every colour channel written, the viewport the back buffer's; the target
// stack, matrices, states, viewport, scissor and stage texture are as before afterwards.
void Display_BlitToSwapChain();
