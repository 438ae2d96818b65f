// The user primitive scripts build vertex by vertex (draw_primitive_begin .. draw_primitive_end):
// one static store of 1001 position-colour-texture vertices, submitted in one block.
//
// There is no open or closed state: begin resets the count, end submits what the store holds, and
// vertices written without a begin go into whatever the record held. Main thread only.
#pragma once

#include <cstdint>

struct TPageEntry;

inline constexpr int kUserPrimitiveVertices = 1001;

struct UserPrimitiveVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};

struct UserPrimitive {
    int32_t kind = 0;                          // 1 points .. 6 triangle fan, as the batch numbers them
    int32_t texture = -1;                      // a texture page id, or -1 for none
    const TPageEntry* entry = nullptr;         // set when begun with a texture-page entry
    float pageWidth = 0.0f, pageHeight = 0.0f; // the entry's page
    int32_t count = 0;
    UserPrimitiveVertex vertices[kUserPrimitiveVertices];
};
extern UserPrimitive g_UserPrimitive;

// texture: -1 for none, a texture page id, or a pointer value naming a texture-page entry. Any
// other value reports "Illegal texture supplied." and the primitive keeps no texture.
void GR_Draw_PrimitiveBegin(int32_t kind, intptr_t texture);
// Vertices past the store's 1001 are dropped without a message. The colour forms pack the colour
// with their own 0..1 alpha; the others take the draw colour. u and v of a primitive begun with an
// entry are remapped so that 0..1 spans the entry's rectangle on its page.
void GR_Draw_Vertex(float x, float y);
void GR_Draw_VertexColour(float x, float y, int32_t colour, float alpha);
void GR_Draw_VertexTexture(float x, float y, float u, float v);
void GR_Draw_VertexTextureColour(float x, float y, float u, float v, int32_t colour, float alpha);
// Submits every stored vertex when they make at least one whole primitive of the kind (a kind
// outside 1..6 draws nothing). The record keeps its contents.
void GR_Draw_PrimitiveEnd();
