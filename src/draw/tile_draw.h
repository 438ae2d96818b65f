// Tiles and tilemaps drawn from a tileset: one textured quad (6 vertices of the position, colour
// and texture format, triangle list) per drawn tile, into the vertex batch.
//
// A tile word's index (low 19 bits) 0 draws nothing; any other index n with animation frame f
// shows the tile image of frame table entry n x (frames per tile) + f, and an entry of 0 draws
// nothing. Image i lies at column i mod (tile columns), row i / (tile columns) of the tileset image,
// each tile surrounded by its border. Mirror (bit 28) swaps the picture left to right, flip (bit 29)
// top to bottom, then rotate (bit 30) turns it a quarter clockwise inside its cell: the picture's
// top-left corner shows at the cell's top-right.
//
// The image: a whole page of the tileset's own (drawn only once loaded), or a texture-page entry.
// An untrimmed entry on a loaded page, and a whole page, take the direct path: the quads of every
// cell under the view written straight into the batch, on the page's texture. A trimmed entry, or
// an entry whose page is not loaded yet (its load is asked for), takes the general path: each cell
// through the tileset's part drawing (CBackground::Draw), which lends the page a placeholder while
// it loads.
//
// The direct path culls tilemaps by whole rows and columns against the view's culling rectangle
// (g_ViewCullRect) unless sprite culling is off; the general path draws every cell.
#pragma once

#include <cstdint>

class CBackground;
struct RoomLayer;
struct TilemapElement;

// A tile's two quads, corners top-left, top-right, bottom-right, bottom-left as x0, y0 .. x3, y3:
// the room quad of its cell, and the tileset pixels those corners show (mirror, flip and rotate
// applied).
struct TileQuads {
    float room[8];
    float source[8];
};
// The quads of a tile word (already masked) in animation frame `frame` (0 .. frames per tile - 1)
// whose cell's top-left corner is (left, top) -> false when the tile draws nothing (empty index,
// an index or frame outside the frame table, an entry of 0, a tileset without tile geometry).
bool Tile_GetSourceQuad(const CBackground* tileset, uint32_t word, int32_t frame, float left, float top,
                        TileQuads* out);

// One tile at (x, y) and a depth, in the draw colour and alpha. The word is masked by the global
// tile mask; the frame is taken modulo the frames per tile (a tileset without frames, or a negative
// frame, draws nothing).
void Tile_Draw(const CBackground* tileset, uint32_t word, int32_t frame, float x, float y, float depth);
// Every cell of a tilemap (its word masked by the element's and the global tile mask) in white,
// animation frame the integer part of the element's. With a layer, the grid's top-left corner is
// the layer's offsets plus the element's position (truncated) and the depth the current draw depth;
// without one, (x, y) truncated and the depth given.
void Layer_DrawTilemap(const RoomLayer* layer, const TilemapElement* element, float x, float y, float depth);
