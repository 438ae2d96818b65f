// The two built-in vertex layouts the primitives write straight into the batch, reserving them
// with the white texture, and packing a colour with the draw alpha. Internal to the primitive
// files.
#pragma once

#include <cstdint>

#include "draw/colour.h"
#include "draw/draw_state.h"
#include "gfx/vertex_builder.h"
#include "gfx/white_texture.h"

// Position-colour, 16 bytes.
struct PrimVertex16 {
    float x, y, z;
    uint32_t colour;
};
// Position-colour-texture, 24 bytes; u = v = 0 for untextured primitives.
struct PrimVertex24 {
    float u, v;
    uint32_t colour;
    float x, y, z;
};
static_assert(sizeof(PrimVertex16) == 16 && sizeof(PrimVertex24) == 24);

inline PrimVertex16* Prim_Alloc16(int type, int n) {
    return static_cast<PrimVertex16*>(VertexBuilder_AllocVertices(type, WhiteTexture(), 16, n));
}
inline PrimVertex24* Prim_Alloc24(int type, int n) {
    return static_cast<PrimVertex24*>(VertexBuilder_AllocVertices(type, WhiteTexture(), 24, n));
}
inline void Prim_Set(PrimVertex16& v, float x, float y, float z, uint32_t colour) {
    v = {x, y, z, colour};
}
inline void Prim_Set(PrimVertex24& v, float x, float y, float z, uint32_t colour) {
    v = {0.0f, 0.0f, colour, x, y, z};
}

// A colour packed with the draw alpha (its own top byte is dropped).
inline uint32_t Prim_Pack(int32_t colour) {
    return ColourWithAlpha(static_cast<uint32_t>(colour), g_DrawState.alpha);
}
