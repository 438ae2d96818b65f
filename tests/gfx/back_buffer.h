// The swap chain's back buffer read back through a staging copy, for the display and frame-copy
// tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/display.h"
#include "platform/gpu/gpu.h"

// The back buffer's texels, row 0 first.
inline std::vector<uint32_t> BackBufferTexels() {
    gpu::Texture2D* buffer = Display_SwapChain()->GetBuffer();
    gpu::Texture2DDesc desc = buffer->Desc();
    desc.usage = gpu::Usage::Staging;
    desc.bindFlags = 0;
    desc.cpuAccessFlags = gpu::kCpuAccessRead;
    gpu::Texture2D* staging = nullptr;
    EXPECT_EQ(GR_D3D_Device->CreateTexture2D(desc, nullptr, &staging), gpu::kOk);
    GR_D3D_Context->CopyResource(staging, buffer);
    gpu::MappedSubresource mapped;
    GR_D3D_Context->Map(staging, 0, gpu::MapKind::Read, 0, &mapped);
    std::vector<uint32_t> texels(size_t(desc.width) * desc.height);
    for (uint32_t y = 0; y < desc.height; ++y) {
        memcpy(&texels[size_t(y) * desc.width],
               static_cast<uint8_t*>(mapped.data) + size_t(y) * mapped.rowPitch, desc.width * 4);
    }
    GR_D3D_Context->Unmap(staging, 0);
    staging->Release();
    return texels;
}
