// Script vertex buffers: geometry a script fills vertex by vertex against a vertex format
// (gfx/vertex_format.h) between vertex_begin and vertex_end, freezes into a GPU buffer, and draws
// with vertex_submit as one of the six primitive types (gfx/vertex_builder.h), optionally textured.
//
// The table: g_VertexBufferCount slots, each empty or owning one buffer; a buffer's id is its
// slot. A new buffer takes the first empty slot; with none the table grows to 32 slots (from none)
// or to twice its size. To scripts an id is a ref of the vertex buffer type whose index is the slot;
// plain numbers are accepted.
//
// A buffer is empty after creation (no format), writing between begin and end, ended (with a
// format) after end or a fill, or frozen: its bytes are in a GPU buffer drawn directly and it can
// no longer be begun, written, updated or frozen again. Vertex data is laid out exactly as the
// format says, little-endian; colours are one word with bytes R, G, B, A.
//
// Invariants: writePosition <= capacity; data holds capacity bytes (null for 0); the bytes of
// complete vertices are written. A frozen buffer keeps its bytes (frozenBytes) so that a device
// teardown, which releases its GPU copy, does not lose them: the next submit uploads them again.
//
// Main thread only.
#pragma once

#include <cstdint>

struct VertexBufferGPU;
struct VertexFormat;

struct VertexBuffer {
    uint8_t* data = nullptr;        // CPU bytes (owned; none once frozen)
    uint32_t capacity = 0;          // allocated bytes of data
    uint32_t writePosition = 0;     // bytes written so far: the used size
    uint32_t elementsWritten = 0;   // elements of the current vertex (the unchecked writers)
    uint32_t elementsPerVertex = 0; // element count of the format being written
    int32_t writtenMask = 0;        // element bits of the current vertex written (checked writers)
    int32_t vertexCount = 0;        // complete vertices
    bool frozen = false;
    int32_t writingFormat = -1;     // the format given to begin; -1 outside begin ... end
    int32_t format = -1;            // the format of the data (end and the fills); -1 until then
    uint32_t writingStride = 0;     // the stride of the writing format when begun
    VertexBufferGPU* gpu = nullptr; // made by freezing
    uint8_t* frozenBytes = nullptr; // a frozen buffer's bytes, uploaded again after a teardown
    uint32_t frozenSize = 0;
};

// The table, for the built-ins and the typed entries.
extern VertexBuffer** g_VertexBuffers;
extern int32_t g_VertexBufferCount;

// The buffer of a slot, or null (outside the table, an empty slot). Ids are read in 64 bits so no
// payload of a script value names a slot by its low bits.
inline VertexBuffer* VertexBuffer_Get(int64_t id) {
    return id >= 0 && id < g_VertexBufferCount ? g_VertexBuffers[id] : nullptr;
}
// A new empty buffer with `capacity` bytes of storage -> its slot.
int32_t VertexBuffer_Create(uint32_t capacity);
// Frees the CPU storage, the GPU buffer and the record and empties the slot.
void VertexBuffer_Delete(int32_t id);
// Deletes every buffer and the table (shut-down, tests).
void VertexBuffer_FreeAll();

struct VertexBufferCounts {
    int32_t live;     // buffers in the table
    int32_t maxIndex; // the highest live slot, -1 for none
    int32_t size;     // slots
};
VertexBufferCounts VertexBuffer_Count();

// Releases every buffer's GPU copy (device teardown and recovery); frozen buffers keep their bytes.
void VertexBuffer_ReleaseAllGPU();

// Sets the storage to exactly `bytes` bytes (kept up to the smaller size, zero after) -> false
// when it cannot be had (nothing changes).
bool VertexBuffer_Resize(VertexBuffer* buffer, uint64_t bytes);
// Ensures room for `bytes` more bytes at the write position, growing to capacity + stride +
// capacity / 2 (at least what is needed) -> false when that cannot be had.
bool VertexBuffer_Reserve(VertexBuffer* buffer, uint32_t bytes);

// Freezes the buffer into a static GPU buffer of its vertex count in its format -> 0, or -1 when
// the GPU buffer cannot be made (the buffer stays as it was).
int32_t VertexBuffer_Freeze(VertexBuffer* buffer);

// vertex_begin: the buffer must exist and not be frozen ("Illegal vertex buffer specified"), the
// format must exist ("Illegal vertex format specified"); then the buffer is emptied (its storage
// kept) and written in that format.
void VertexBuffer_Begin(int64_t id, uint32_t format);
// vertex_end: "Illegal vertex buffer specified." for a missing or frozen buffer, "Must finish
// writing vertex before end." with part of a vertex written (the buffer stays writing); otherwise
// the data takes the writing format.
void VertexBuffer_End(int64_t id);
// Draws count vertices (all for a negative count) from vertex first as primitive type `type` with a
// script texture value: "Vertex Submit being passed an invalid buffer index" for a missing buffer;
// the count is cut to the vertices held; a texture value that names no texture, or a format that has
// gone, is reported; a frozen buffer draws from its GPU buffer (made again after a teardown); an
// unfrozen one goes through the vertex batch, in one piece or in chunks of whole primitives. A
// primitive type outside 1..6 (1..5 frozen) draws nothing.
void VertexBuffer_Submit(int64_t id, int32_t type, intptr_t texture, int64_t first, int64_t count);
