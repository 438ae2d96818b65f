// The typed entries that draw surfaces and set them as targets, and the reading of a surface's
// pixels into a bitmap.
#include <algorithm>
#include <cstring>

#include "base/console.h"
#include "base/memory_manager.h"
#include "draw/draw_entries.h"
#include "draw/surface_stack.h"
#include "draw/surface_table.h"
#include "gfx/bitmap.h"
#include "gfx/display.h"
#include "gfx/texture.h"
#include "gfx/texture_draw.h"
#include "gfx/texture_pages.h"
#include "gfx/vertex_builder.h"
#include "runtime/error_report.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

// The surface's colour page, or -1 when there is no such surface.
int32_t Page(int32_t id) {
    const SurfaceEntry* e = GR_Surface_Get(id);
    return e ? e->colourTexture : -1;
}

} // namespace

bool SurfaceSetTarget(int32_t id, int32_t depthId) {
    return GR_Surface_SetTarget(0, id, depthId);
}

void DrawSurface(int32_t id, float x, float y) {
    const int32_t page = Page(id);
    if (page >= 0) GR_Texture_DrawSimple(page, x, y);
}

void DrawSurfaceExt(int32_t id, float x, float y, float xScale, float yScale, float angle, int32_t colour,
                    float alpha) {
    const int32_t page = Page(id);
    if (page >= 0)
        GR_Texture_Draw(page, 0.0f, 0.0f, x, y, xScale, yScale, angle * kDegreesToRadians, colour, alpha);
}

void DrawSurfaceStretched(int32_t id, float x, float y, float width, float height, int32_t colour,
                          float alpha) {
    const SurfaceEntry* e = GR_Surface_Get(id);
    if (!e || !(width > 0.0f) || !(height > 0.0f) || e->width <= 0 || e->height <= 0) return;
    GR_Texture_Draw(e->colourTexture, 0.0f, 0.0f, x, y, width / float(e->width), height / float(e->height),
                    0.0f, colour, alpha);
}

bool DrawSurfacePartExt(int32_t id, float left, float top, float width, float height, float x, float y,
                        float xScale, float yScale, int32_t colour, float alpha) {
    const int32_t page = Page(id);
    if (page < 0) {
        ReportRuntimeError("Trying to use non-existing surface.");
        return false;
    }
    return GR_Texture_DrawPart(page, left, top, width, height, x, y, xScale, yScale, 0.0f, colour, alpha);
}

void DrawSurfaceGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                        float xScale, float yScale, float angle, int32_t colour1, int32_t colour2,
                        int32_t colour3, int32_t colour4, float alpha) {
    const int32_t page = Page(id);
    if (page >= 0)
        GR_Texture_DrawGeneral(page, left, top, width, height, x, y, xScale, yScale,
                               angle * kDegreesToRadians, colour1, colour2, colour3, colour4, alpha);
}

void DrawSurfaceTiled(int32_t id, float x, float y, float xScale, float yScale, bool tileHorizontal,
                      bool tileVertical, float regionLeft, float regionTop, float regionWidth,
                      float regionHeight, int32_t colour, float alpha) {
    const int32_t page = Page(id);
    if (page >= 0)
        GR_Texture_DrawTiled(page, 0.0f, 0.0f, x, y, xScale, yScale, tileHorizontal, tileVertical, regionLeft,
                             regionTop, regionWidth, regionHeight, colour, alpha);
}

TBitmap* GR_Surface_Screenshot_Part(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
    const SurfaceEntry* e = GR_Surface_Get(id);
    GRTexture* texture = e ? TexturePage_GetTexture(e->colourTexture) : nullptr;
    if (!GR_D3D_Device || !texture) return nullptr;
    // A block the size asks for must exist and stay within 32 bits.
    if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) * 4 > UINT32_MAX) return nullptr;
    VertexBuilder_Flush();
    if (texture->format != TEXFMT_RGBA8) {
        g_pDebugConsole->Output("GR_Surface_Screenshot_Part - can't add surface with format %s, must be %s\n",
                                GR_Surface_FormatName(texture->format), "surface_rgba8unorm");
        return nullptr;
    }
    const size_t rowBytes = size_t(width) * 4;
    uint8_t* pixels;
    const bool inside =
        x >= 0 && y >= 0 && int64_t(x) + width <= texture->width && int64_t(y) + height <= texture->height;
    if (inside) {
        pixels = GR_Texture_ReadRect(texture, x, y, width, height);
        if (!pixels) return nullptr;
    } else {
        g_pDebugConsole->Output(
            "Trying to grab data from outside surface bounds: x = %d, y = %d, w = %d, h = %d\n", x, y, width,
            height);
        pixels = static_cast<uint8_t*>(MemMgr_Alloc(rowBytes * size_t(height)));
        if (!pixels) return nullptr;
        // The part that overlaps the texture goes to its place; the rest stays zero.
        const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
        const int64_t right = std::min<int64_t>(int64_t(x) + width, texture->width);
        const int64_t bottom = std::min<int64_t>(int64_t(y) + height, texture->height);
        if (left < right && top < bottom) {
            const int w = int(right - left), h = int(bottom - top);
            if (uint8_t* part = GR_Texture_ReadRect(texture, int(left), int(top), w, h)) {
                for (int row = 0; row < h; ++row) {
                    memcpy(pixels + size_t(top - y + row) * rowBytes + size_t(left - x) * 4,
                           part + size_t(row) * size_t(w) * 4, size_t(w) * 4);
                }
                MemMgr_Free(part);
            }
        }
    }
    TBitmap* bitmap = TBitmap_Create();
    bitmap->SetFormat(BITMAP_32BIT);
    bitmap->SetWidth(width);
    bitmap->SetHeight(height);
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* at = nullptr;
        int32_t size = 0;
        bitmap->Lock(row, &at, &size);
        if (at) memcpy(at, pixels + size_t(row) * rowBytes, rowBytes);
        bitmap->Unlock();
    }
    MemMgr_Free(pixels);
    return bitmap;
}
