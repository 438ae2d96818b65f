// Backgrounds and tilesets: the image assets of background elements and tilemaps, in one table
// filled from the BGND chunk (and by callers that add a record at run time).
//
// BGND (offsets from the start of the data file): u32 count, then count u32 offsets of entries (0
// leaves the index empty). An entry:
//   0 name   4 transparent   8 smooth   12 preload   16 offset of its TPageEntry (0: none)
//   20 format version; from version 2 on: 24 tile width  28 tile height  32 horizontal separator
//   36 vertical separator  40 border x  44 border y  48 columns  52 frames per tile  56 tile count
//   60 default mask sprite  64 i64 frame length in microseconds  72 the frame table: tile count x
//   frames per tile u32 (for each tile and animation frame, the tile image shown; 0 for none).
//
// LEAST(gfx): data-file backgrounds only, drawn from their TPAG entry; the run-time backgrounds of
// texture groups (bitmaps, own pages and entries), restoring, deleting and the texture set-up at
// start-up come with the renderer's background code.
#pragma once

#include <cstdint>
#include <vector>

struct DataChunk;
struct TPageEntry;

class CBackground {
public:
    int32_t width = 0, height = 0; // the image (the entry's bounding size)
    bool transparent = false, smooth = false, preload = false;
    const TPageEntry* entry = nullptr;     // where the image lies (in the data file); null for none
    int32_t tileWidth = 0, tileHeight = 0; // pixels
    int32_t tileSeparatorX = 0, tileSeparatorY = 0;
    int32_t tileBorderX = 0, tileBorderY = 0; // around each tile on the image
    int32_t tileColumns = 0;                  // tiles per row of the image
    int32_t tileCount = 0;
    int32_t maskSprite = -1;   // the default collision-mask sprite
    int32_t framesPerTile = 0; // animation frames of each tile
    int64_t frameTime = 0;     // the length of one animation frame in microseconds
    // tileCount x framesPerTile entries: for each tile and animation frame the tile image to show
    // (0 for none).
    std::vector<uint32_t> frames;
};

// The tileset of an index, or null when the index is out of range or empty.
CBackground* Background_Get(int32_t index);
bool Background_Exists(int32_t index);
// The name of an index, "<undefined>" for an empty slot or an index out of range.
const char* Background_GetName(int32_t index);
// The first non-empty slot whose name equals the text exactly, -1 when none.
int32_t Background_FindByName(const char* name);
int32_t Background_Count();
// Appends an empty tileset (named as given, or unnamed) -> its index.
int32_t Background_Add(const char* name = nullptr);
// Deletes every tileset and its name: before a data file loads, and at game end.
void Background_Clear();
void Background_FreeAll();
// BGND: fills the table from the chunk -> false (DataFile_Error) when an entry, its name, its
// texture-page entry or its frame table lies outside the file, or a tile count is negative.
bool Background_LoadChunk(const DataChunk& chunk);
