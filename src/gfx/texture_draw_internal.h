// What the texture-page drawers share: the vertex they write and the placing of a quad's corners.
// Internal to texture_draw*.cpp.
#pragma once

#include <cmath>
#include <cstdint>

#include "gfx/quad_colours.h"
#include "gfx/texture_draw.h"
#include "gfx/texture_pages.h"
#include "gfx/tpage_entry.h"
#include "gfx/vertex_builder.h"

namespace texture_draw {

// The batch's 24-byte textured vertex.
struct Vertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};
static_assert(sizeof(Vertex) == 24);

inline constexpr float kPartThreshold = 0.001f;     // plain and part forms
inline constexpr float kGeneralThreshold = 0.0001f; // general forms

// The four corners TL, TR, BR, BL of the box (left, top)-(right, bottom) around (x, y), rotated
// about (x, y) unless |angle| is below the threshold.
struct Corners {
    float x[4], y[4];
};
inline Corners Place(float x, float y, float left, float top, float right, float bottom, float angle,
                     float threshold) {
    const float dx[4] = {left, right, right, left};
    const float dy[4] = {top, top, bottom, bottom};
    Corners c;
    if (std::fabs(angle) < threshold) {
        for (int i = 0; i < 4; ++i) {
            c.x[i] = x + dx[i];
            c.y[i] = y + dy[i];
        }
        return c;
    }
    const float cs = std::cos(angle), sn = std::sin(angle);
    for (int i = 0; i < 4; ++i) {
        c.x[i] = x + cs * dx[i] + sn * dy[i];
        c.y[i] = y - sn * dx[i] + cs * dy[i];
    }
    return c;
}

// Reserves and writes one quad (TL, TR, BR, BR, BL, TL) -> false when the batch gave no room.
inline bool WriteQuad(GRTexture* texture, const Corners& c, float u0, float v0, float u1, float v1,
                      const uint32_t colours[4]) {
    auto* v = static_cast<Vertex*>(VertexBuilder_AllocVertices(PRIM_TRIANGLELIST, texture, 24, 6));
    if (!v) return false;
    const float z = GetCurrentDrawDepth();
    const float u[4] = {u0, u1, u1, u0};
    const float w[4] = {v0, v0, v1, v1};
    constexpr int kOrder[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) {
        const int k = kOrder[i];
        v[i] = {u[k], w[k], colours[k], c.x[k], c.y[k], z};
    }
    return true;
}

// The texture coordinates of an entry's whole stored part on its page.
struct EntryUV {
    float u0, v0, u1, v1;
};
inline EntryUV StoredUV(const TexturePage& page, const TPageEntry& e) {
    return {float(e.sourceX) * page.texelWidth, float(e.sourceY) * page.texelHeight,
            float(e.sourceX + e.sourceWidth) * page.texelWidth,
            float(e.sourceY + e.sourceHeight) * page.texelHeight};
}

// GR_GetQuadColours copied out (its record is shared with the next call).
inline void QuadColours(int32_t colour, float alpha, uint32_t out[4]) {
    const uint32_t* c = GR_GetQuadColours(colour, alpha);
    for (int i = 0; i < 4; ++i) out[i] = c[i];
}

// The page a page form draws: loaded (a load still pending does not count) -> null otherwise.
inline TexturePage* LoadedPage(int32_t index) {
    if (!TexturePage_EnsureLoaded(index, false, false, false, true)) return nullptr;
    TexturePage* page = TexturePage_Find(index);
    return page && page->texture ? page : nullptr;
}

// The page an entry form draws: its own texture, or one lent while it loads.
inline TexturePage* EntryPage(const TPageEntry* entry) {
    if (!entry) return nullptr;
    TexturePage* page = TexturePage_Get(entry->page);
    return page && page->texture ? page : nullptr;
}

inline float DrawAlpha() {
    return g_TextureDrawHooks.drawAlpha ? g_TextureDrawHooks.drawAlpha() : 1.0f;
}

} // namespace texture_draw
