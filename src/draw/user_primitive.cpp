#include "draw/user_primitive.h"

#include <cstring>

#include "draw/colour.h"
#include "draw/draw_state.h"
#include "gfx/page_lookup.h"
#include "gfx/texture_pages.h"
#include "gfx/tpage_entry.h"
#include "gfx/vertex_builder.h"
#include "runtime/error_report.h"

UserPrimitive g_UserPrimitive;

namespace {

void AddVertex(float x, float y, float u, float v, uint32_t colour) {
    UserPrimitive& p = g_UserPrimitive;
    if (p.count > kUserPrimitiveVertices - 1) return;
    if (p.entry) {
        u = (float(p.entry->targetWidth) * u + float(p.entry->sourceX)) / p.pageWidth;
        v = (float(p.entry->targetHeight) * v + float(p.entry->sourceY)) / p.pageHeight;
    }
    p.vertices[p.count++] = {u, v, colour, x, y, GetCurrentDrawDepth()};
}

// Whole primitives of a kind in count vertices; -1 for a kind the batch does not draw.
int WholePrimitives(int32_t kind, int32_t count) {
    switch (kind) {
    case PRIM_POINTLIST:
        return count;
    case PRIM_LINELIST:
        return count / 2;
    case PRIM_LINESTRIP:
        return count - 1;
    case PRIM_TRIANGLELIST:
        return count / 3;
    case PRIM_TRIANGLESTRIP:
    case PRIM_TRIANGLEFAN:
        return count - 2;
    default:
        return -1;
    }
}

} // namespace

void GR_Draw_PrimitiveBegin(int32_t kind, intptr_t texture) {
    UserPrimitive& p = g_UserPrimitive;
    p.kind = kind;
    p.count = 0;
    p.entry = nullptr;
    p.texture = -1;
    // Only a value that is a 32-bit number can be a page id: a pointer whose low 32 bits happen to
    // match a page would otherwise draw from that page.
    const auto id = static_cast<int32_t>(texture);
    if (id == texture && TexturePage_EnsureLoaded(id)) {
        p.texture = id;
        return;
    }
    if (texture == -1) return;
    // Plain numbers, and pointer values that are no entry the texture table knows.
    const TPageEntry* entry = texture > 16384 ? TPageEntry_Resolve(texture) : nullptr;
    if (!entry) {
        ReportRuntimeError("Illegal texture supplied.");
        return;
    }
    p.entry = entry;
    p.texture = entry->page;
    const TexturePage* page = TexturePage_Get(entry->page);
    p.pageWidth = page ? float(page->width) : 0.0f;
    p.pageHeight = page ? float(page->height) : 0.0f;
}

void GR_Draw_Vertex(float x, float y) {
    AddVertex(x, y, 0.0f, 0.0f, g_DrawState.colour);
}

void GR_Draw_VertexColour(float x, float y, int32_t colour, float alpha) {
    AddVertex(x, y, 0.0f, 0.0f, ColourWithAlpha(static_cast<uint32_t>(colour), AlphaToByte(alpha)));
}

void GR_Draw_VertexTexture(float x, float y, float u, float v) {
    AddVertex(x, y, u, v, g_DrawState.colour);
}

void GR_Draw_VertexTextureColour(float x, float y, float u, float v, int32_t colour, float alpha) {
    AddVertex(x, y, u, v, ColourWithAlpha(static_cast<uint32_t>(colour), AlphaToByte(alpha)));
}

void GR_Draw_PrimitiveEnd() {
    const UserPrimitive& p = g_UserPrimitive;
    if (WholePrimitives(p.kind, p.count) <= 0) return;
    void* out = VertexBuilder_AllocVertices(p.kind, TexturePage_DrawTexture(p.texture), 24, p.count);
    if (out) memcpy(out, p.vertices, sizeof(UserPrimitiveVertex) * p.count);
}
