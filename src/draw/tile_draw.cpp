#include "draw/tile_draw.h"
#include "gfx/texture_pages.h"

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

constexpr uint32_t kTileIndexMask = 0x7FFFF;
constexpr uint32_t kTileMirror = 0x10000000;
constexpr uint32_t kTileFlip = 0x20000000;
constexpr uint32_t kTileRotate = 0x40000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;

struct Vertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};
static_assert(sizeof(Vertex) == 24, "the position, colour and texture format");

// The drawn tile image of a masked word and frame -> 0 when nothing is drawn.
uint32_t DrawnTile(const CBackground* t, uint32_t word, int32_t frame) {
    const uint32_t index = word & kTileIndexMask;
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
    if (word & kTileMirror) std::swap(left, right);
    if (word & kTileFlip) std::swap(top, bottom);
    const float picture[8] = {left, top, right, top, right, bottom, left, bottom};
    // A quarter turn clockwise: corner k shows the picture's corner k - 1.
    const int shift = (word & kTileRotate) ? 3 : 0;
    for (int k = 0; k < 4; ++k) {
        out[2 * k] = picture[2 * ((k + shift) % 4)];
        out[2 * k + 1] = picture[2 * ((k + shift) % 4) + 1];
    }
}

// Where the tileset's image lies on its texture: uv = origin + pixel x scale.
struct TileImage {
    GRTexture* texture;
    float u0, v0;
    float du, dv; // per image pixel
};

bool ResolveImage(const CBackground* t, TileImage* out) {
    const TPageEntry* e = t->entry;
    if (!e || e->boundingWidth <= 0 || e->boundingHeight <= 0) return false;
    // A trimmed image needs the general path of the room drawing.
    if (e->targetX != 0 || e->targetY != 0 || e->targetWidth != e->boundingWidth ||
        e->targetHeight != e->boundingHeight)
        return false;
    // The texture table's page: its own texture, or a placeholder's lent while its load is pending.
    const TexturePage* page = TexturePage_Get(e->page);
    if (!page || !page->texture) return false;
    // The page may hold the image reduced.
    const float c = static_cast<float>(e->sourceWidth) / static_cast<float>(e->boundingWidth);
    const float d = static_cast<float>(e->sourceHeight) / static_cast<float>(e->boundingHeight);
    *out = {page->texture, e->sourceX * page->texelWidth, e->sourceY * page->texelHeight,
            c * page->texelWidth, d * page->texelHeight};
    return true;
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
    if (!tileset || tileset->framesPerTile <= 0 || frame < 0) return;
    TileQuads quads;
    if (!Tile_GetSourceQuad(tileset, word & g_TileGlobalMask, frame % tileset->framesPerTile, x, y, &quads))
        return;
    TileImage image;
    if (!ResolveImage(tileset, &image)) return;
    const uint32_t* shared =
        GR_GetQuadColours(static_cast<int32_t>(GR_Draw_GetColour() & 0xFFFFFF), GR_Draw_GetAlpha());
    const uint32_t colours[4] = {shared[0], shared[1], shared[2], shared[3]};
    auto* v = static_cast<Vertex*>(VertexBuilder_AllocVertices(PRIM_TRIANGLELIST, image.texture, 24, 6));
    if (v) WriteQuad(v, image, quads.room, quads.source, colours, depth);
}

void Tilemap_Draw(const RoomLayer* layer, const TilemapElement* e, float x, float y, float depth) {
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
    if (!ResolveImage(tileset, &image)) return;
    const int32_t frames = tileset->framesPerTile;
    const int32_t frame = ((static_cast<int32_t>(e->animationFrame) % frames) + frames) % frames;
    const uint32_t mask = e->data_mask & g_TileGlobalMask;
    const float w = static_cast<float>(tileset->tileWidth);
    const float h = static_cast<float>(tileset->tileHeight);
    const float x0 = std::trunc(x);
    const float y0 = std::trunc(y);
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
