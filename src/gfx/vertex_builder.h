// The vertex batch every immediate-mode draw goes through.
//
// A caller asks VertexBuilder_AllocVertices for room for n vertices of a primitive type, a texture
// and a vertex format, writes them into the memory it gets back, and leaves. The batch keeps
// appending while nothing that changes the draw changes; when something does (texture, type,
// format, pending render states, a strip or fan, or a full staging block), VertexBuilder_Flush
// copies the pending vertices into a ring of dynamic GPU buffers (appending with no-overwrite maps,
// reusing a buffer with discard only in a later frame than it was last mapped) and draws them in
// one call. The pointer returned is valid only until the next reservation or flush.
//
// Primitive types: 1 point list, 2 line list, 3 line strip, 4 triangle list, 5 triangle strip,
// 6 triangle fan (drawn as a triangle list). Vertex formats: without bit 24 the id is the stride of
// a built-in layout; with it, a user format (vertex_format.h):
//   16: x, y, z (floats), colour           untextured points, lines, shapes, the clear quad
//   24: u, v (floats), colour, x, y, z     every textured draw (a sprite quad is 6 as a list)
//   36: x, y, z, nx, ny, nz, colour, u, v  the normal-carrying layout
// Colours are one word whose bytes in memory are red, green, blue, alpha.
//
// Main thread only.
#pragma once

#include <cstdint>

namespace gpu {
class Buffer;
}
struct GRTexture;

enum PrimitiveType : int {
    PRIM_POINTLIST = 1,
    PRIM_LINELIST = 2,
    PRIM_LINESTRIP = 3,
    PRIM_TRIANGLELIST = 4,
    PRIM_TRIANGLESTRIP = 5,
    PRIM_TRIANGLEFAN = 6,
};

// One GPU vertex buffer: a ring entry of the batch, or the frozen buffer of a user vertex buffer.
struct VertexBufferGPU {
    VertexBufferGPU* next = nullptr; // next in the ring (creation order)
    uint32_t flags = 0;              // 2: dynamic
    gpu::Buffer* buffer = nullptr;
    uint32_t format = 0; // as passed
    uint32_t stride = 0;
    uint32_t offset = 0; // write offset in bytes
    uint32_t size = 0;   // bytes
    uint64_t lastMappedFrame = 0;
};
inline constexpr uint32_t kVertexBufferDynamic = 2;

// Room for n vertices -> null (nothing reserved) when the format is a user format that does not
// exist. Flushes first when the texture, type or format differs from the open batch's, render
// states are pending, the open batch is a strip or fan, or the staging block is full.
void* VertexBuilder_AllocVertices(int type, GRTexture* texture, uint32_t format, int n);
// Draws the pending batch, if any, then applies pending render states (always).
void VertexBuilder_Flush();
// Gives back n reserved vertices that were not written (never below zero pending).
void VertexBuilder_ReturnVertices(int n);
// 16384: callers split larger geometry into pieces of at most this many vertices.
inline constexpr int VertexBuilder_MaxBatchVertices() {
    return 0x4000;
}
// 589,824: below it a user vertex buffer is copied into the batch rather than drawn from its own
// GPU buffer; also the smallest ring buffer.
inline constexpr uint32_t VertexBuilder_MinDynamicBufferBytes() {
    return 0x90000;
}
// Closes the frame: frame number + 1, the batch closed, the per-frame counts restarted.
void VertexBuilder_EndFrame();
// Binds the layout, shaders and state for a format and draws count vertices from the buffer: with a
// current user shader its program's shaders, its layout for the format and its committed constants
// (nothing drawn when the shader has no program), else the built-in pair of the format.
void VertexBuilder_DrawBuffer(int type, int count, uint32_t byteOffset, uint32_t format, gpu::Buffer* buffer);
// Flushes, binds the texture at the base-texture stage and draws from a frozen buffer (nothing for
// a null record).
void VertexBuilder_DrawVertexBuffer(int type, int count, uint32_t byteOffset, uint32_t format,
                                    GRTexture* texture, VertexBufferGPU* record);
// False only for a triangle fan, which is never drawn from a frozen buffer.
inline bool VertexBuilder_CanDrawFrozen(int type) {
    return type != PRIM_TRIANGLEFAN;
}
inline bool VertexFormat_HasPositionColour(uint32_t usageMask) {
    return (usageMask & 6) == 6;
}

// Fills the record and makes its buffer: flags bit 1 set, dynamic with CPU write; else default
// usage. Creation failures are reported (the record keeps no buffer). Returns true.
bool VertexBufferGPU_Create(VertexBufferGPU* record, uint32_t format, int count, uint32_t flags);
// Copies min(bytes, size) bytes into the record's buffer.
void VertexBufferGPU_Upload(VertexBufferGPU* record, const void* bytes, uint32_t byteCount);
void VertexBufferGPU_Release(VertexBufferGPU* record);
inline bool VertexBufferGPU_IsValid(const VertexBufferGPU*) {
    return true;
}

// The stride of a format -> 0 (after "Invalid vertex format: 0x%x\n") for an unknown user format.
uint32_t VertexFormat_Stride(uint32_t format);

// The current draw depth: the z of every 2D vertex, within -16000..16000.
float ClampDepth(float depth);
void SetCurrentDrawDepth(float depth);
float GetCurrentDrawDepth();
// Written unclamped (gpu_set_depth).
void SetCurrentDrawDepthUnclamped(float depth);

// Releases every ring buffer (freeing the records) and the built-in shaders and layouts; the
// staging memory stays.
void VertexBuilder_ReleaseDeviceObjects();
// Called by the graphics shut-down between freeing the vertex buffers and releasing the device.
inline void VertexBuilder_ShutdownHook() {}
// A texture that loses its device objects: the open batch draws with none.
void VertexBuilder_ForgetTexture(const GRTexture* texture);

struct VertexBuilderStats {
    uint64_t frame; // starts at 1
    uint64_t verticesThisFrame;
    uint64_t maxVerticesPerFrame;
    uint64_t largestBatch;
    uint64_t longestSearch;
    uint64_t allocCalls;       // reset each frame by the debug overlay
    uint64_t batchesThisFrame; // reset each frame by the debug overlay; shown by it
    int ringBuffers;
};
const VertexBuilderStats& VertexBuilder_Stats();
void VertexBuilder_ResetOverlayCounts();
// The ring, for the debug overlay and tests: its head (walk with next).
const VertexBufferGPU* VertexBuilder_Ring();
// Pending vertices of the open batch.
int VertexBuilder_Pending();
