// FONT: the fonts of the data file (gfx/font/font_table.h reads the chunk).
#include "gfx/font/font_table.h"
#include "runner/datafile/chunk_loaders.h"

bool FONT_Load(const DataChunk& chunk) {
    return Font_Load(chunk);
}
