// Tilemap cells: the global tile mask and the run-length coded form of cells in room data.
//
// Coded cells are a sequence of packets, each a header byte H: with bit 7 set one 32-bit word
// follows standing for (H & 0x7F) + 1 cells; otherwise (H & 0x7F) words follow, one per cell.
#pragma once

#include <cstdint>

struct TilemapElement;

// The tile data word: the tile's index in its tileset in the low bits, and its transform flags.
constexpr uint32_t TILE_INDEX_MASK = 0x7FFFF;
constexpr uint32_t TILE_MIRROR = 0x10000000;
constexpr uint32_t TILE_FLIP = 0x20000000;
constexpr uint32_t TILE_ROTATE = 0x40000000;

// ANDed with each tilemap's own mask whenever a cell is drawn, tested or checked; 0x7FFFFFFF at
// start and whenever the layer pools are initialised.
extern uint32_t g_TileGlobalMask;

// Decodes packets from [source, sourceEnd) into at most `expected` words of dest -> the number of
// words written. The reading never passes sourceEnd: coded data that ends before the packets
// cover the expected count stops there. A count other than the expected one prints "size mismatch
// got %d expected %d - sz=%d\n" (written, expected, remaining) on the debug console; the cells not
// written keep what they held.
int32_t Tilemap_DecodeRLE(const uint8_t* source, const uint8_t* sourceEnd, uint32_t* dest, int32_t expected);

// The largest number of cells that coded data of the given length can stand for.
uint64_t Tilemap_MaxCodedCells(uint64_t codedBytes);

// Gives a tilemap whose cells still lie (coded) in the data file its own decoded array, once;
// nothing for cells of its own or none.
void Tilemap_DecodeCells(TilemapElement* element);

// The largest grid a tilemap holds: width x height must not pass it.
constexpr int64_t TILEMAP_MAX_CELLS = 0x7FFFFFFF;
