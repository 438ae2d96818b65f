// Inflating zlib streams into memory (SWF bitmap alpha, compressed buffers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Inflates a whole zlib stream, stopping once `limit` bytes were produced (0: no limit) -> false for
// a damaged or truncated stream; *out holds what was produced.
bool ZlibStream_Inflate(const uint8_t* data, size_t size, std::vector<uint8_t>* out, size_t limit = 0);
