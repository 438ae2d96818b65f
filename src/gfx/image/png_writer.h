// The PNG writer: 8-bit RGBA pixels encoded by libpng into a save-area file or a script buffer.
#pragma once

#include <cstdint>

// Encodes width x height pixels (rows top to bottom, R, G, B, A bytes, no padding) as a PNG of
// colour type 6, depth 8, no interlacing, libpng's default filters and compression level.
//   - With a file name: the name is resolved for writing in the save area (a name longer than
//     the 2048-byte path, or one that resolves outside the save area, gives false), its folders
//     are made, and the image is written through an in-memory file that reaches the disk only once
//     the end of the image is encoded (a temporary file renamed over the name), so a failed write
//     leaves an earlier file of that name whole.
//   - Without one: the PNG is written into the buffer of bufferId at its position, block by
//     block; a missing buffer raises "Illegal Buffer Index %d" and nothing is written.
// libpng failures print one line per stage on the debug console ("[write_png_file] Error during
// init_io\n", "... writing header\n", "... writing bytes", "... end of write"). -> true when the
// whole image was written.
bool write_png_file(const char* fileName, const uint8_t* pixels, int32_t width, int32_t height,
                    int32_t bufferId);
