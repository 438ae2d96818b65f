// The null GPU: what it records for tests. Its buffers and textures are plain memory (maps, uploads,
// copies and clears work on it); a draw rasterises nothing and, while recording is on, is recorded
// with the vertices it would read.
#pragma once

#include "platform/gpu/gpu.h"

#include <vector>

namespace gpu {

struct NullDraw {
    Topology topology;
    uint32_t vertexCount;
    uint32_t startVertex;
    uint32_t stride;
    uint32_t offset; // bytes into the vertex buffer
    const Buffer* vertexBuffer;
    const InputLayout* inputLayout;
    const VertexShader* vertexShader;
    const PixelShader* pixelShader;
    const ShaderResourceView* texture; // slot 0
    std::vector<uint8_t> vertices;     // the bytes the draw reads: vertexCount * stride
};

// Recording is off until a test turns it on (a run on the null device keeps nothing).
void NullDevice_SetRecording(Device* device, bool on);
// The draws recorded on a null device since it was made or last cleared (the latest few thousand);
// empty for other devices.
const std::vector<NullDraw>& NullDevice_Draws(const Device* device);
void NullDevice_ClearDraws(Device* device);
// The bytes a buffer of a null device holds (constant buffers after their uploads); empty for a
// buffer of another device.
std::vector<uint8_t> NullDevice_BufferBytes(const Buffer* buffer);

} // namespace gpu
