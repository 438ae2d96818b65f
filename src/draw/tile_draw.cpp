#include "draw/tile_draw.h"

#include <algorithm>
#include <cmath>

#include "draw/draw_state.h"
#include "gfx/background.h"
#include "gfx/matrix.h"
#include "gfx/matrix_set.h"
#include "gfx/quad_colours.h"
#include "gfx/texture_pages.h"
#include "gfx/tpage_entry.h"
#include "gfx/vertex_builder.h"
#include "world/layers/layer_records.h"
#include "world/layers/tilemap.h"
#include "world/room.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;

struct Vertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};
static_assert(sizeof(Vertex) == 24, "the position, colour and texture format");

// The drawn tile image of a masked word and frame -> 0 when nothing is drawn.
uint32_t DrawnTile(const CBackground* t, uint32_t word, int32_t frame) {
    const uint32_t index = word & TILE_INDEX_MASK;
    if (index == 0 || static_cast<int64_t>(index) >= t->tileCount) return 0;
    if (frame < 0 || frame >= t->framesPerTile) return 0;
    const size_t entry =
        static_cast<size_t>(index) * static_cast<size_t>(t->framesPerTile) + static_cast<size_t>(frame);
    return entry < t->frames.size() ? t->frames[entry] : 0;
}

bool HasTileGeometry(const CBackground* t) {
    return t->tileWidth > 0 && t->tileHeight > 0 && t->tileColumns > 0;
}

// The tileset pixels that a cell's corners (top-left, top-right, bottom-right, bottom-left) show.
void SourceCorners(const CBackground* t, uint32_t drawn, uint32_t word, float out[8]) {
    const uint32_t columns = static_cast<uint32_t>(t->tileColumns);
    const float strideX = static_cast<float>(t->tileWidth + 2 * t->tileBorderX);
    const float strideY = static_cast<float>(t->tileHeight + 2 * t->tileBorderY);
    float left = static_cast<float>(drawn % columns) * strideX + static_cast<float>(t->tileBorderX);
    float top = static_cast<float>(drawn / columns) * strideY + static_cast<float>(t->tileBorderY);
    float right = left + static_cast<float>(t->tileWidth);
    float bottom = top + static_cast<float>(t->tileHeight);
    if (word & TILE_MIRROR) std::swap(left, right);
    if (word & TILE_FLIP) std::swap(top, bottom);
    const float picture[8] = {left, top, right, top, right, bottom, left, bottom};
    // A quarter turn clockwise: corner k shows the picture's corner k - 1.
    const int shift = (word & TILE_ROTATE) ? 3 : 0;
    for (int k = 0; k < 4; ++k) {
        out[2 * k] = picture[2 * ((k + shift) % 4)];
        out[2 * k + 1] = picture[2 * ((k + shift) % 4) + 1];
    }
}

// How a tileset's image is drawn: straight into the batch (its texture addressed directly), cell by
// cell through the tileset's part drawing (a trimmed entry, or a page still loading), or not at all.
enum class TilePath { None, Direct, General };

// The direct path's image: uv = origin + pixel x scale. The general path's: the page's scales of
// the image (c, d).
struct TileImage {
    GRTexture* texture = nullptr;
    float u0 = 0, v0 = 0;
    float du = 0, dv = 0; // per image pixel
    float c = 1, d = 1;
};

TilePath ResolveImage(const CBackground* t, TileImage* out) {
    if (const TPageEntry* e = t->entry) {
        if (e->targetWidth <= 0 || e->targetHeight <= 0) return TilePath::None;
        // The page may hold the image reduced: texels per image pixel, from the stored part and the
        // size it is drawn at (for a trimmed entry the bounding size would shrink every tile by the
        // trimmed margin).
        out->c = static_cast<float>(e->sourceWidth) / static_cast<float>(e->targetWidth);
        out->d = static_cast<float>(e->sourceHeight) / static_cast<float>(e->targetHeight);
        // A page not loaded yet is asked for; meanwhile the part drawing draws with the lent texture.
        if (!TexturePage_EnsureLoaded(e->page, false, false, false, true)) return TilePath::General;
        if (e->targetX != 0 || e->targetY != 0 || e->targetWidth != e->boundingWidth ||
            e->targetHeight != e->boundingHeight)
            return TilePath::General;
        const TexturePage* page = TexturePage_Find(e->page);
        if (!page || !page->texture) return TilePath::None;
        out->texture = page->texture;
        out->u0 = e->sourceX * page->texelWidth;
        out->v0 = e->sourceY * page->texelHeight;
        out->du = out->c * page->texelWidth;
        out->dv = out->d * page->texelHeight;
        return TilePath::Direct;
    }
    // A whole page of its own, usable now (a page still loading draws nothing).
    if (t->texturePage < 0 || !TexturePage_EnsureLoaded(t->texturePage, false, false, false, true))
        return TilePath::None;
    const TexturePage* page = TexturePage_Find(t->texturePage);
    if (!page || !page->texture) return TilePath::None;
    const int32_t w = t->width > 0 ? t->width : page->width;
    const int32_t h = t->height > 0 ? t->height : page->height;
    if (w <= 0 || h <= 0) return TilePath::None;
    out->texture = page->texture;
    out->du = 1.0f / static_cast<float>(w);
    out->dv = 1.0f / static_cast<float>(h);
    return TilePath::Direct;
}

// Six vertices of a quad: corners top-left, top-right, bottom-right, bottom-right, bottom-left,
// top-left.
void WriteQuad(Vertex* v, const TileImage& image, const float room[8], const float source[8],
               const uint32_t colours[4], float z) {
    static constexpr int kCorners[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) {
        const int k = kCorners[i];
        v[i] = {image.u0 + source[2 * k] * image.du,
                image.v0 + source[2 * k + 1] * image.dv,
                colours[k],
                room[2 * k],
                room[2 * k + 1],
                z};
    }
}

// One tile through the tileset's part drawing at its cell's top-left corner (left, top), at the
// current draw depth: the source rectangle in the page's scale, drawn back at 1 / scale, mirrored,
// flipped and turned about an origin moved so the tile stays inside its cell.
void DrawGeneral(const CBackground* t, const TileImage& image, uint32_t drawn, uint32_t word, float left,
                 float top, int32_t colour, float alpha) {
    const float w = static_cast<float>(t->tileWidth), h = static_cast<float>(t->tileHeight);
    const float bx = static_cast<float>(t->tileBorderX), by = static_cast<float>(t->tileBorderY);
    const uint32_t columns = static_cast<uint32_t>(t->tileColumns);
    const float c = image.c, d = image.d;
    const float sourceLeft = static_cast<float>(drawn % columns) * (w * c + 2.0f * bx * c) + bx * c;
    const float sourceTop = static_cast<float>(drawn / columns) * (h * d + 2.0f * by * d) + by * d;
    const bool mirror = word & TILE_MIRROR, flip = word & TILE_FLIP, rotate = word & TILE_ROTATE;
    float x = left, y = top;
    if (!rotate) {
        if (mirror) x += w;
        if (flip) y += h;
    } else {
        if (!flip) x += h;
        if (mirror) y += w;
    }
    t->Draw(sourceLeft, sourceTop, w * c, h * d, x, y, (mirror ? -1.0f : 1.0f) / c, (flip ? -1.0f : 1.0f) / d,
            rotate ? -90.0f : 0.0f, colour, colour, colour, colour, alpha);
}

// Draws at a depth through the part drawing, which takes the current draw depth.
class DrawDepthScope {
public:
    explicit DrawDepthScope(float depth) : saved_(GetCurrentDrawDepth()) {
        SetCurrentDrawDepthUnclamped(depth);
    }
    ~DrawDepthScope() { SetCurrentDrawDepthUnclamped(saved_); }
    DrawDepthScope(const DrawDepthScope&) = delete;
    DrawDepthScope& operator=(const DrawDepthScope&) = delete;

private:
    float saved_;
};

// A cell bound: the quotient truncated and kept within [low, high] (not-a-number gives low).
int32_t CellBound(float quotient, int32_t low, int32_t high) {
    const float t = std::trunc(quotient);
    if (!(t > static_cast<float>(low))) return low;
    if (t >= static_cast<float>(high)) return high;
    return static_cast<int32_t>(t);
}

void CellQuad(float left, float top, float w, float h, float out[8]) {
    const float quad[8] = {left, top, left + w, top, left + w, top + h, left, top + h};
    std::copy(quad, quad + 8, out);
}

} // namespace

bool Tile_GetSourceQuad(const CBackground* tileset, uint32_t word, int32_t frame, float left, float top,
                        TileQuads* out) {
    if (!tileset || !HasTileGeometry(tileset)) return false;
    const uint32_t drawn = DrawnTile(tileset, word, frame);
    if (drawn == 0) return false;
    CellQuad(left, top, static_cast<float>(tileset->tileWidth), static_cast<float>(tileset->tileHeight),
             out->room);
    SourceCorners(tileset, drawn, word, out->source);
    return true;
}

void Tile_Draw(const CBackground* tileset, uint32_t word, int32_t frame, float x, float y, float depth) {
    // Without frames there is nothing to take the frame modulo; a negative frame names none.
    if (!tileset || !HasTileGeometry(tileset) || tileset->framesPerTile <= 0 || frame < 0) return;
    word &= g_TileGlobalMask;
    frame %= tileset->framesPerTile;
    const uint32_t drawn = DrawnTile(tileset, word, frame);
    if (drawn == 0) return;
    TileImage image;
    const TilePath path = ResolveImage(tileset, &image);
    const int32_t colour = static_cast<int32_t>(GR_Draw_GetColour() & 0xFFFFFF);
    if (path == TilePath::General) {
        DrawDepthScope scope(depth);
        DrawGeneral(tileset, image, drawn, word, x, y, colour, GR_Draw_GetAlpha());
        return;
    }
    if (path != TilePath::Direct) return;
    TileQuads quads;
    CellQuad(x, y, static_cast<float>(tileset->tileWidth), static_cast<float>(tileset->tileHeight),
             quads.room);
    SourceCorners(tileset, drawn, word, quads.source);
    const uint32_t* shared = GR_GetQuadColours(colour, GR_Draw_GetAlpha());
    const uint32_t colours[4] = {shared[0], shared[1], shared[2], shared[3]};
    auto* v = static_cast<Vertex*>(VertexBuilder_AllocVertices(PRIM_TRIANGLELIST, image.texture, 24, 6));
    if (v) WriteQuad(v, image, quads.room, quads.source, colours, depth);
}

void Layer_DrawTilemap(const RoomLayer* layer, const TilemapElement* e, float x, float y, float depth) {
    // Cells still coded in the data file are not words yet: the built-ins decode them first.
    if (!e || !e->cells || IsWadPointer(e->cells) || e->width <= 0 || e->height <= 0) return;
    const CBackground* tileset = Background_Get(e->tileset_index);
    if (!tileset || !HasTileGeometry(tileset) || tileset->framesPerTile <= 0) return;
    if (layer) {
        x = layer->xoffset + e->x;
        y = layer->yoffset + e->y;
        depth = GetCurrentDrawDepth();
    }
    TileImage image;
    const TilePath path = ResolveImage(tileset, &image);
    if (path == TilePath::None) return;
    const int32_t frames = tileset->framesPerTile;
    const int32_t frame = ((static_cast<int32_t>(e->animationFrame) % frames) + frames) % frames;
    const uint32_t mask = e->data_mask & g_TileGlobalMask;
    const float w = static_cast<float>(tileset->tileWidth);
    const float h = static_cast<float>(tileset->tileHeight);
    const float x0 = std::trunc(x);
    const float y0 = std::trunc(y);

    if (path == TilePath::General) {
        // Every cell, unculled, through the part drawing.
        DrawDepthScope scope(depth);
        for (int32_t row = 0; row < e->height; ++row) {
            const uint32_t* line = e->cells + static_cast<int64_t>(row) * e->width;
            for (int32_t column = 0; column < e->width; ++column) {
                const uint32_t word = line[column] & mask;
                if (const uint32_t drawn = DrawnTile(tileset, word, frame))
                    DrawGeneral(tileset, image, drawn, word, x0 + static_cast<float>(column) * w,
                                y0 + static_cast<float>(row) * h, 0xFFFFFF, 1.0f);
            }
        }
        return;
    }

    static constexpr uint32_t kWhiteCorners[4] = {kWhite, kWhite, kWhite, kWhite};
    // Whole rows and columns outside the culling rectangle are never visited.
    int32_t firstColumn = 0, endColumn = e->width, firstRow = 0, endRow = e->height;
    if (!g_SpriteCullOff) {
        const ViewCullRect& view = g_ViewCullRect;
        firstColumn = CellBound((view.left - x0) / w, 0, e->width);
        endColumn = CellBound((view.right - x0 + w) / w, 0, e->width);
        firstRow = CellBound((view.top - y0) / h, 0, e->height);
        endRow = CellBound((view.bottom - y0 + h) / h, 0, e->height);
    }
    if (firstRow >= endRow || firstColumn >= endColumn) return;

    // Batch room is reserved lazily in large blocks; what is left unused goes back at the end.
    constexpr int64_t kQuadsPerBlock = VertexBuilder_MaxBatchVertices() / 6;
    const int64_t cells = static_cast<int64_t>(endColumn - firstColumn) * (endRow - firstRow);
    Vertex* v = nullptr;
    int64_t room = 0;
    int64_t visited = 0;
    float roomQuad[8], sourceQuad[8];
    for (int32_t row = firstRow; row < endRow; ++row) {
        const uint32_t* line = e->cells + static_cast<int64_t>(row) * e->width;
        for (int32_t column = firstColumn; column < endColumn; ++column, ++visited) {
            const uint32_t word = line[column] & mask;
            const uint32_t drawn = DrawnTile(tileset, word, frame);
            if (drawn == 0) continue;
            if (room == 0) {
                room = std::min(cells - visited, kQuadsPerBlock);
                v = static_cast<Vertex*>(VertexBuilder_AllocVertices(PRIM_TRIANGLELIST, image.texture, 24,
                                                                     static_cast<int>(room * 6)));
                if (!v) return;
            }
            CellQuad(x0 + static_cast<float>(column) * w, y0 + static_cast<float>(row) * h, w, h, roomQuad);
            SourceCorners(tileset, drawn, word, sourceQuad);
            WriteQuad(v, image, roomQuad, sourceQuad, kWhiteCorners, depth);
            v += 6;
            --room;
        }
    }
    if (room > 0) VertexBuilder_ReturnVertices(static_cast<int>(room * 6));
}
