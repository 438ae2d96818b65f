// TPageEntry: the rectangle of a texture page that one image occupies (an item of the TPAG chunk,
// used in place in the loaded data file, or made at run time by whoever owns it). 22 bytes.
#pragma once

#include <cstdint>

struct TPageEntry {
    int16_t sourceX, sourceY, sourceWidth, sourceHeight; // the rectangle on the page, texels
    int16_t targetX, targetY;                            // where it lies inside the untrimmed frame
    int16_t targetWidth, targetHeight; // drawn size (differs from the source when the page holds it scaled)
    int16_t boundingWidth, boundingHeight; // the untrimmed frame
    int16_t page; // the TXTR page number in the file; the texture table index once TXTR has loaded
};
static_assert(sizeof(TPageEntry) == 22, "TPageEntry is read in place from the data file");
