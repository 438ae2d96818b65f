// The tiled drawers: a page repeated over a region as one fan per tile, and an entry repeated over
// the current view in runs of whole cells.
#include <algorithm>
#include <cmath>

#include "gfx/matrix.h"
#include "gfx/texture_draw_internal.h"

using namespace texture_draw;

namespace {

// Counts above this are not drawn: no value that large (or non-finite) becomes an integer.
constexpr double kMostCells = 1 << 30;

// The first start of a run of tiles of size `tile` along one axis, and how many follow, so that
// every tile overlapping [low, high) is covered.
struct Run {
    double first;
    int64_t count;
};

// Page tiling: the start is x to the nearest integer brought into (-tile, 0], moved on by whole
// tiles while the region starts beyond the tile's far edge; tiles follow while the region's far
// edge lies beyond a tile's start.
Run PageRun(float x, int64_t tile, float low, float size, bool tiled) {
    const double high = double(low) + double(size);
    if (!tiled) return {double(x), double(x) < high ? 1 : 0};
    if (!std::isfinite(x) || !std::isfinite(low) || !std::isfinite(high)) return {0.0, 0};
    double start = std::fmod(std::nearbyint(double(x)), double(tile));
    if (start > 0.0) start -= double(tile);
    if (double(low) > start + double(tile))
        start += std::ceil((double(low) - start) / double(tile) - 1.0) * double(tile);
    while (double(low) > start + double(tile)) start += double(tile); // rounding in the step above
    const double count = high > start ? std::ceil((high - start) / double(tile)) : 0.0;
    if (!(count <= kMostCells)) return {0.0, 0};
    return {start, static_cast<int64_t>(count)};
}

} // namespace

bool GR_Texture_DrawTiled(int32_t index, float xOrigin, float yOrigin, float x, float y, float xScale,
                          float yScale, bool tileHorizontal, bool tileVertical, float regionLeft,
                          float regionTop, float regionWidth, float regionHeight, int32_t colour,
                          float alpha) {
    const TexturePage* page = LoadedPage(index);
    if (!page) return false;
    const float tileWidth = float(page->width) * xScale, tileHeight = float(page->height) * yScale;
    // Truncated to whole pixels; below one pixel (a negative scale included) nothing is tiled.
    if (!(tileWidth >= 1.0f) || !(tileHeight >= 1.0f)) return false;
    const auto tw = static_cast<int64_t>(std::min(double(tileWidth), kMostCells));
    const auto th = static_cast<int64_t>(std::min(double(tileHeight), kMostCells));
    const Run across = PageRun(x, tw, regionLeft, regionWidth, tileHorizontal);
    const Run down = PageRun(y, th, regionTop, regionHeight, tileVertical);
    uint32_t colours[4];
    QuadColours(colour, alpha, colours);
    const float u1 = float(page->width) * page->texelWidth, v1 = float(page->height) * page->texelHeight;
    const float z = GetCurrentDrawDepth();
    const float w = float(page->width) * xScale, h = float(page->height) * yScale;
    for (int64_t row = 0; row < down.count; ++row) {
        const float top = float(down.first + double(row) * double(th)) - yOrigin * yScale;
        for (int64_t column = 0; column < across.count; ++column) {
            const float left = float(across.first + double(column) * double(tw)) - xOrigin * xScale;
            // A fan per tile: each is a batch of its own.
            auto* v =
                static_cast<Vertex*>(VertexBuilder_AllocVertices(PRIM_TRIANGLEFAN, page->texture, 24, 4));
            if (!v) return true;
            v[0] = {0.0f, 0.0f, colours[0], left, top, z};
            v[1] = {u1, 0.0f, colours[1], left + w, top, z};
            v[2] = {u1, v1, colours[2], left + w, top + h, z};
            v[3] = {0.0f, v1, colours[3], left, top + h, z};
        }
    }
    return true;
}

bool GR_Texture_DrawEntryTiled(TPageEntry* entry, float xOrigin, float yOrigin, float x, float y,
                               float xScale, float yScale, bool tileHorizontal, bool tileVertical,
                               int32_t colour, float alpha) {
    if (!(std::fabs(xScale) >= 0.0001f) || !(std::fabs(yScale) >= 0.0001f)) return true;
    const bool perspective =
        g_TextureDrawHooks.perspectiveCameraActive && g_TextureDrawHooks.perspectiveCameraActive();
    if (perspective || (!tileHorizontal && !tileVertical))
        return GR_Texture_DrawEntry(entry, xOrigin, yOrigin, x, y, xScale, yScale, 0.0f, colour, alpha);
    const TexturePage* page = EntryPage(entry);
    if (!page) return false;

    const float cellWidth = float(entry->boundingWidth) * std::fabs(xScale);
    const float cellHeight = float(entry->boundingHeight) * std::fabs(yScale);
    // An entry of no bounding size has no cell to repeat.
    if (!(cellWidth > 0.0f) || !(cellHeight > 0.0f) || !std::isfinite(cellWidth) ||
        !std::isfinite(cellHeight))
        return true;
    const ViewCullRect view = g_ViewCullRect;
    auto axis = [](bool tiled, float at, float low, float extent, float cell, float scale, double* first,
                   int64_t* count) {
        if (!tiled) {
            *first = at;
            *count = 1;
            return;
        }
        const double n = std::floor((double(extent) + double(cell) - 1.0) / double(cell) + 2.0);
        *count = n >= 0.0 && n <= kMostCells ? static_cast<int64_t>(n) : 0;
        *first = std::fmod(double(at) - double(low), double(cell)) + double(low);
        if (scale >= 0.0f) *first -= double(cell);
        if (!std::isfinite(*first)) *count = 0;
    };
    double firstX, firstY;
    int64_t columns, rows;
    axis(tileHorizontal, x, view.left, view.right - view.left, cellWidth, xScale, &firstX, &columns);
    axis(tileVertical, y, view.top, view.bottom - view.top, cellHeight, yScale, &firstY, &rows);
    if (columns == 0 || rows == 0) return true;

    uint32_t colours[4];
    QuadColours(colour, alpha, colours);
    const auto [u0, v0, u1, v1] = StoredUV(*page, *entry);
    const float offsetX = float(entry->targetX) * std::fabs(xScale);
    const float offsetY = float(entry->targetY) * std::fabs(yScale);
    const float w = float(entry->targetWidth) * xScale, h = float(entry->targetHeight) * yScale;
    const float z = GetCurrentDrawDepth();

    constexpr int64_t kCellsPerRun = VertexBuilder_MaxBatchVertices() / 6;
    const int64_t cells = columns * rows;
    int64_t done = 0;
    Vertex* v = nullptr;
    int64_t roomLeft = 0;
    for (int64_t row = 0; row < rows; ++row) {
        const float top = float(firstY + double(row) * double(cellHeight)) + offsetY;
        for (int64_t column = 0; column < columns; ++column, ++done) {
            if (roomLeft == 0) {
                roomLeft = std::min(kCellsPerRun, cells - done);
                v = static_cast<Vertex*>(VertexBuilder_AllocVertices(PRIM_TRIANGLELIST, page->texture, 24,
                                                                     static_cast<int>(roomLeft * 6)));
                if (!v) return true;
            }
            const float left = float(firstX + double(column) * double(cellWidth)) + offsetX;
            const Vertex tl = {u0, v0, colours[0], left, top, z};
            const Vertex tr = {u1, v0, colours[1], left + w, top, z};
            const Vertex br = {u1, v1, colours[2], left + w, top + h, z};
            const Vertex bl = {u0, v1, colours[3], left, top + h, z};
            v[0] = tl, v[1] = tr, v[2] = br, v[3] = tl, v[4] = br, v[5] = bl;
            v += 6;
            --roomLeft;
        }
    }
    return true;
}
