// The engine's own image format, QIOF, as the runner decodes it (gfx/image/qiof.h holds the op
// table): fixtures write texture pages with it.
#pragma once

#include <cstdint>
#include <vector>

namespace datafile {

// Encodes width x height RGBA texels (4 bytes each, rows from the top) as a "fioq" image, or, with
// `wrap`, as a "2zoq" image: the "fioq" image compressed with bzip2 behind a 12-byte header.
std::vector<uint8_t> EncodeQIOF(const uint8_t* rgba, uint16_t width, uint16_t height, bool wrap = false);

} // namespace datafile
