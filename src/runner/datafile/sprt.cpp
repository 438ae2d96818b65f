// SPRT: the sprites of the data file (gfx/sprite.h reads the chunk).
#include "gfx/sprite.h"
#include "runner/datafile/chunk_loaders.h"

bool SPRT_Load(const DataChunk& chunk) {
    return Sprite_LoadChunk(chunk);
}
