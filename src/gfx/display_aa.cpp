#include "gfx/display_aa.h"

#include "gfx/display.h"
#include "platform/gpu/gpu.h"

int32_t Display_AAMask() {
    static const gpu::Device* device = nullptr;
    static uint32_t generation = 0;
    static int32_t mask = 0;
    if (!GR_D3D_Device) return 0;
    if (device == GR_D3D_Device && generation == g_DeviceGeneration) return mask;
    mask = 0;
    for (uint32_t samples : {2u, 4u, 8u, 16u}) {
        uint32_t colour = 0, depth = 0;
        GR_D3D_Device->CheckMultisampleQualityLevels(gpu::Format::R8G8B8A8_UNorm, samples, &colour);
        GR_D3D_Device->CheckMultisampleQualityLevels(gpu::Format::D24_UNorm_S8_UInt, samples, &depth);
        if (colour > 0 && depth > 0) mask |= static_cast<int32_t>(samples);
    }
    device = GR_D3D_Device;
    generation = g_DeviceGeneration;
    return mask;
}
