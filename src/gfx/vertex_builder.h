// The vertex batch every immediate-mode draw goes through: a caller asks for room for n vertices
// of a primitive type, a texture and a vertex format, and writes them into the memory it gets.
//
// Primitive types: 1 point list, 2 line list, 3 line strip, 4 triangle list, 5 triangle strip,
// 6 triangle fan. Vertex formats are strides of built-in layouts:
//   16: x, y, z (floats), colour           untextured draws
//   24: u, v (floats), colour, x, y, z     textured draws
// Colours are one word whose bytes in memory are red, green, blue, alpha.
//
// LEAST(gfx): one growing staging block; a flush ends the batch and counts it, drawing nothing
// (there is no device yet). The renderer's batch replaces it.
#pragma once

#include <cstdint>

struct GRTexture;

enum PrimitiveType : int {
    PRIM_POINTLIST = 1,
    PRIM_LINELIST = 2,
    PRIM_LINESTRIP = 3,
    PRIM_TRIANGLELIST = 4,
    PRIM_TRIANGLESTRIP = 5,
    PRIM_TRIANGLEFAN = 6,
};

// Room for n vertices, valid until the next reservation or flush. A batch of another type,
// texture or format, or a strip or fan, is flushed first.
void* VertexBuilder_AllocVertices(int type, GRTexture* texture, uint32_t format, int n);
// Ends the pending batch, if any.
void VertexBuilder_Flush();
