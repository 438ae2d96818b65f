// Backgrounds and tilesets: the image assets of background elements and tilemaps.
//
// LEAST(gfx) until the background code and the BGND loader land: the table holds the tileset
// fields the tilemaps read (tile size and count, the default mask sprite, the animation: frames
// per tile, the length of one frame and the frame table); a record is added by the caller.
#pragma once

#include <cstdint>
#include <vector>

class CBackground {
public:
    int32_t tileWidth = 0, tileHeight = 0; // pixels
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
// Appends an empty tileset -> its index.
int32_t Background_Add();
// Deletes every tileset.
void Background_FreeAll();
