// A sprite's nine-slice settings: the slice edges, the switch and the tile modes of the four sides
// and the centre.
//
// LEAST(gfx): a plain record the sprite owns, until the collected "NineSlice" struct scripts see
// replaces it; nine-slice sprites draw their frame stretched over the target rectangle until the
// slices are drawn.
#pragma once

#include <cstdint>

enum NineSliceTile : int32_t {
    NINESLICE_LEFT = 0,
    NINESLICE_TOP = 1,
    NINESLICE_RIGHT = 2,
    NINESLICE_BOTTOM = 3,
    NINESLICE_CENTRE = 4,
};

class CNineSliceData {
public:
    int32_t left = 0, top = 0, right = 0, bottom = 0; // slice widths in frame pixels
    bool enabled = false;
    int32_t tileModes[5] = {}; // by NineSliceTile: 0 stretch, 1 repeat, 2 mirror, 3 blank repeat, 4 hide
    bool changed = true;       // the cached geometry is stale
};
