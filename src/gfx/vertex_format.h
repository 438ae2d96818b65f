// User vertex formats: the layout of one vertex of a script-built vertex buffer, an ordered list
// of elements (a data type with a usage). Their ids carry bit 24 (0x1000000, 0x1000001, ...), which
// tells them from the renderer's built-in formats, named by their stride (16, 24, 36).
//
// The record lives with the renderer, which reads its stride, usage mask and input elements for
// every draw in a user format; scripts build formats through the vertex_format_* built-ins of the
// drawing layer (draw/vertex_format_functions.h). Formats sit in a table of 128 chains (id & 127)
// with a cache of the last one found; two identical formats get two ids, nothing is shared.
#pragma once

#include <cstdint>

namespace gpu {
struct InputElementDesc;
}

// Element types: 1..4 float1..float4, 5 colour (one word, bytes R, G, B, A), 6 ubyte4.
enum VertexElementType : int32_t {
    VERTEX_TYPE_FLOAT1 = 1,
    VERTEX_TYPE_FLOAT2 = 2,
    VERTEX_TYPE_FLOAT3 = 3,
    VERTEX_TYPE_FLOAT4 = 4,
    VERTEX_TYPE_COLOUR = 5,
    VERTEX_TYPE_UBYTE4 = 6,
};
// Usages: 1 position, 2 colour, 3 normal, 4 texture coordinate, 7..14 the further semantics
// (blend indices, point size, tangent, binormal, tessellation factor, transformed position, fog,
// depth); 5 and 6 are never stored (vertex_format_add_custom turns them into 4).
enum VertexUsage : int32_t {
    VERTEX_USAGE_POSITION = 1,
    VERTEX_USAGE_COLOUR = 2,
    VERTEX_USAGE_NORMAL = 3,
    VERTEX_USAGE_TEXCOORD = 4,
};

inline constexpr uint32_t kVertexFormatUserBit = 0x1000000;

struct VertexElement {
    uint32_t offset; // the sum of the sizes of the elements before it
    int32_t type;
    int32_t usage;
    int32_t bit; // 1 for the first element, doubling for each further one
};

struct VertexFormat {
    int32_t id = 0;
    int32_t elementCount = 0;
    VertexElement* elements = nullptr;
    gpu::InputElementDesc* inputElements = nullptr; // made when the format ends (owned)
    uint32_t fullMask = 0;                          // OR of the element bits
    uint32_t stride = 0;                            // bytes per vertex
    uint32_t usageMask = 0;                         // OR of 1 << usage
    VertexFormat* nextInChain = nullptr;

    // Frees the input-element list.
    void FreeElements();
};

// Bytes of an element type, its components and their size (0 for any other type).
uint32_t VertexFormat_ElementSize(int32_t type);
uint32_t VertexFormat_ComponentCount(int32_t type);
uint32_t VertexFormat_ComponentSize(int32_t type);
// The same element count and, element by element, the same offset, type, usage and bit.
bool VertexFormat_Equal(const VertexFormat* a, const VertexFormat* b);

// The registered format with this id, or null.
VertexFormat* VertexFormat_Get(uint32_t id);
// A new empty format under construction (owned by the caller until VertexFormat_End).
VertexFormat* VertexFormat_Begin();
// Appends an element at the end of the vertex: offset = the stride so far; the stride, the full
// mask (bit) and the usage mask (1 << usage) grow with it.
void VertexFormat_AddElement(VertexFormat* format, int32_t type, int32_t usage, int32_t bit);
// Registers the format under the next id (counter | 0x1000000; the counter only moves forward) and
// builds its input elements -> the id.
int32_t VertexFormat_End(VertexFormat* format);
// Frees a format that was never registered.
void VertexFormat_Discard(VertexFormat* format);
// Flushes the vertex batch and frees a registered format; an unknown id does nothing.
void VertexFormat_Delete(uint32_t id);
// Flushes the vertex batch, then frees every format (runner shut-down, tests); ids go on counting.
void VertexFormat_FreeAll();
