#include "draw/draw_clear.h"

#include "draw/colour.h"
#include "gfx/clear.h"
#include "gfx/vertex_builder.h"

namespace {

void Clear(uint32_t colour, float depth, int32_t stencil, uint32_t flags) {
    VertexBuilder_Flush();
    Graphics_Clear(colour, depth, stencil, flags);
}

} // namespace

void GR_Draw_Clear(uint32_t colour) {
    Clear(colour, 1.0f, 0, kClearColour | kClearDepthBuffer | kClearStencilBuffer);
}

void GR_Draw_ClearAlpha(uint32_t colour, float alpha) {
    Clear(colour | static_cast<uint32_t>(AlphaToByte(alpha)) << 24, 1.0f, 0,
          kClearColour | kClearDepthBuffer | kClearStencilBuffer);
}

void GR_Draw_ClearDepth(float depth) {
    Clear(0, depth, 0, kClearDepthBuffer);
}

void GR_Draw_ClearStencil(int32_t stencil) {
    Clear(0, 0.0f, stencil, kClearStencilBuffer);
}

void GR_Draw_ClearExt(bool colourGiven, uint32_t colour, bool depthGiven, float depth, bool stencilGiven,
                      int32_t stencil) {
    const uint32_t flags = (colourGiven ? kClearColour : 0) | (depthGiven ? kClearDepthBuffer : 0) |
                           (stencilGiven ? kClearStencilBuffer : 0);
    Clear(colour, depth, stencil, flags);
}
