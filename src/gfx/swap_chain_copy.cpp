#include "gfx/swap_chain_copy.h"

#include "gfx/display.h"
#include "gfx/texture.h"
#include "platform/gpu/gpu.h"

#include <algorithm>

bool Display_SwapChainNeedsRecreate(uint32_t) {
    return false;
}

void Display_BlitToSwapChain(GRTexture* frame, gpu::Texture2D* backBuffer) {
    if (!frame || !backBuffer || !GR_D3D_Context) return;
    GR_Texture_EnsureGPU(frame, true, -1, nullptr, 0, 0);
    if (!frame->d3d || !frame->d3d->texture) return;
    gpu::Texture2D* source = frame->d3d->texture;
    const gpu::Box box{0,
                       0,
                       0,
                       std::min(source->Desc().width, backBuffer->Desc().width),
                       std::min(source->Desc().height, backBuffer->Desc().height),
                       1};
    GR_D3D_Context->CopySubresourceRegion(backBuffer, 0, 0, 0, 0, source, 0, &box);
}
