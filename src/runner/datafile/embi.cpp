// EMBI: the embedded images go to their table; the chunk is also kept for the particle system,
// which takes its shape sprites from it once it loads.
#include "gfx/embedded_images.h"
#include "runner/datafile/chunk_loaders.h"

bool EMBI_Load(const DataChunk& chunk) {
    if (!EmbeddedImage_LoadChunk(chunk)) return false;
    return Chunk_Defer(chunk);
}
