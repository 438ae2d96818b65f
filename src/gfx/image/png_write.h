// Writing 8-bit RGBA images as PNG files in memory (surface saves, screenshots).
#pragma once

#include <cstdint>
#include <vector>

// Rows of width x height RGBA texels (R first in memory), top row first, encoded as an 8-bit RGBA
// PNG into out -> false, out emptied, when a size is not positive or libpng fails.
bool PNG_EncodeRGBA(const uint8_t* pixels, int32_t width, int32_t height, std::vector<uint8_t>* out);
