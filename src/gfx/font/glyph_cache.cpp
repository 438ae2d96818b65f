// The glyph cache of a FreeType font: cells of one texture page, given out round-robin.
#include <algorithm>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "base/console.h"
#include "gfx/font/font.h"
#include "gfx/texture.h"
#include "gfx/vertex_builder.h"

namespace {

constexpr uint32_t kClearTexel = 0x00FFFFFFu; // white, alpha 0

int32_t Ceil26(FT_Pos v) {
    return static_cast<int32_t>((v + 63) >> 6);
}

void Uncache(CFontTX& font, GlyphCell* cell) {
    if (cell->glyph < 0) return;
    FontGlyph* old = font.glyphs[size_t(cell->glyph)];
    old->x = old->y = -1;
    font.glyphCells[size_t(cell->glyph)] = nullptr;
    cell->glyph = -1;
}

// The alpha of texel i of a bitmap row.
uint8_t Alpha(const FT_Bitmap& b, const uint8_t* row, uint32_t i) {
    switch (b.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
        return (row[i >> 3] >> (7 - (i & 7)) & 1) ? 255 : 0;
    case FT_PIXEL_MODE_GRAY2:
        return static_cast<uint8_t>((row[i >> 2] >> (6 - 2 * (i & 3)) & 3) * 85);
    case FT_PIXEL_MODE_GRAY4:
        return static_cast<uint8_t>((row[i >> 1] >> (4 - 4 * (i & 1)) & 15) * 17);
    default:
        return row[i];
    }
}

bool KnownMode(unsigned char mode) {
    return mode == FT_PIXEL_MODE_MONO || mode == FT_PIXEL_MODE_GRAY2 || mode == FT_PIXEL_MODE_GRAY4 ||
           mode == FT_PIXEL_MODE_GRAY || mode == FT_PIXEL_MODE_LCD || mode == FT_PIXEL_MODE_LCD_V;
}

} // namespace

void GlyphCache::Reset() {
    for (GlyphCell* c = first; c;) {
        GlyphCell* next = c->next;
        delete c;
        c = next;
    }
    first = last = nullptr;
    cellCount = 0;
}

void GlyphCache::Rebuild(CFontTX& font) {
    VertexBuilder_Flush();
    for (GlyphCell* c = first; c; c = c->next) Uncache(font, c);
    Reset();
    if (cellWidth <= 0 || cellHeight <= 0) return;
    const int32_t stepX = cellWidth + 2 * marginX, stepY = cellHeight + 2 * marginY;
    cellCount = std::max((height / stepY) * (width / stepX), 1);
    int32_t x = marginX, y = marginY;
    for (int32_t i = 0; i < cellCount; ++i) {
        auto* cell = new GlyphCell;
        cell->x = x;
        cell->y = y;
        cell->prev = last;
        if (last)
            last->next = cell;
        else
            first = cell;
        last = cell;
        x += stepX;
        if (width - marginX - cellWidth < x) {
            x = marginX;
            y += stepY;
        }
    }
}

GlyphCell* GlyphCache::AddGlyph(CFontTX& font, int32_t index, uint64_t frame, bool antialias) {
    if (!face || !textureObject || !textureObject->pixels) return nullptr;
    FontGlyph* glyph = font.glyphs[size_t(index)];
    FT_GlyphSlot slot = face->glyph;
    bool rendered = !FT_Load_Glyph(face, FT_Get_Char_Index(face, glyph->character), FT_LOAD_DEFAULT) &&
                    !FT_Render_Glyph(slot, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO);
    if (rendered && sdf) FT_Render_Glyph(slot, FT_RENDER_MODE_SDF);

    const FT_Size_Metrics& m = face->size->metrics;
    const int32_t rawTop = rendered ? Ceil26(m.ascender - slot->metrics.horiBearingY) : 0;
    const int32_t top = std::max(0, rawTop);
    if (rendered) {
        const int32_t needW = static_cast<int32_t>(slot->bitmap.width);
        const int32_t needH = top + static_cast<int32_t>(slot->bitmap.rows);
        if (needW > cellWidth || needH > cellHeight) {
            cellWidth = std::max(cellWidth, needW);
            cellHeight = std::max(cellHeight, needH);
            Rebuild(font);
        }
    }
    // A glyph that failed while there are no cells yet has none to take: it draws nothing.
    if (!last) return nullptr;

    GlyphCell* cell = last;
    if (cell != first) {
        last = cell->prev;
        last->next = nullptr;
        cell->prev = nullptr;
        cell->next = first;
        first->prev = cell;
        first = cell;
    }
    if (cell->glyph >= 0) {
        // Quads queued this frame still sample the old glyph's texels.
        if (cell->lastUsed == frame) VertexBuilder_Flush();
        Uncache(font, cell);
    }
    cell->glyph = index;
    font.glyphCells[size_t(index)] = cell;
    glyph->x = static_cast<int16_t>(cell->x);
    glyph->y = static_cast<int16_t>(cell->y);

    const int32_t left = cell->x - marginX, right = cell->x + cellWidth + marginX;
    const int32_t upper = cell->y - marginY, lower = cell->y + cellHeight + marginY;
    if (left < 0 || upper < 0 || right > width || lower > height) {
        g_pDebugConsole->Output("ERROR: Font cache too small for font glyph - cache size is %dx%d, glyph "
                                "bounds are %d,%d to %d,%d\n",
                                width, height, left, upper, right, lower);
        glyph->x = glyph->y = -1;
        cell->glyph = -1;
        font.glyphCells[size_t(index)] = nullptr;
        return cell;
    }
    auto* texels = reinterpret_cast<uint32_t*>(textureObject->pixels);
    for (int32_t y = upper; y < lower; ++y)
        std::fill_n(texels + size_t(y) * size_t(width) + left, right - left, kClearTexel);
    if (rendered) {
        const FT_Bitmap& b = slot->bitmap;
        glyph->w = static_cast<int16_t>(b.width);
        glyph->shift = static_cast<int16_t>(Ceil26(slot->metrics.horiAdvance));
        glyph->offset = static_cast<int16_t>(Ceil26(slot->metrics.horiBearingX));
        if (rawTop < 0) glyph->yoffset = static_cast<int16_t>(rawTop);
        glyph->h = static_cast<int16_t>(top + static_cast<int32_t>(b.rows));
        if (KnownMode(b.pixel_mode) && b.buffer) {
            const int32_t rows = std::min(static_cast<int32_t>(b.rows), cellHeight - top);
            const uint32_t cols = std::min<uint32_t>(b.width, static_cast<uint32_t>(cellWidth));
            for (int32_t r = 0; r < rows; ++r) {
                const uint8_t* row = b.buffer + static_cast<ptrdiff_t>(r) * b.pitch;
                uint32_t* out = texels + size_t(cell->y + top + r) * size_t(width) + size_t(cell->x);
                for (uint32_t i = 0; i < cols; ++i) out[i] = kClearTexel | uint32_t(Alpha(b, row, i)) << 24;
            }
        }
    }
    GR_Texture_UpdateRect(textureObject, left, upper, right - left, lower - upper);
    return cell;
}
