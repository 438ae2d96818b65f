// GIF images through giflib (the whole file read at once), from memory.
//
// The result has the logical screen's size and shows the first image: colours from its local colour
// map, else the global one (none: everything transparent black), alpha 0 for the transparent index
// of its first graphics-control extension. The image's rectangle is clipped to the screen; texels
// outside it, and raster indices beyond the colour map, are transparent black. A failure prints
// "ReadGIF :: a GIF error occured\n" on the debug console.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/image/image_common.h"

// A new block, or null with width and height -1. With `fillTransparent` every texel of alpha 0
// takes the mean colour of the opaque texels of the 3 x 3 block around it (alpha stays 0), so that
// filtering at the edges of shapes does not pull in black.
uint32_t* ReadGIF(const void* bytes, size_t size, int32_t* width, int32_t* height, bool fillTransparent);
// The logical screen's size.
bool GIF_GetSize(const void* bytes, size_t size, int32_t* width, int32_t* height);
// Decodes on a job worker, always filling transparent texels, and calls back; the option is not
// used. False when nothing was queued.
bool GIF_DecodeAsync(const void* bytes, size_t size, ImageDecodedCallback callback, void* user, int32_t token,
                     uint8_t option);
