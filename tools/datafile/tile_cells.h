// The coded form of a tilemap's cells in room data: packets, each a header byte H and words.
// H with bit 7 set: one word for (H & 0x7F) + 1 cells (2 to 128; a run of 1 is a literal);
// H with bit 7 clear: (H & 0x7F) words, one per cell (1 to 127).
#pragma once

#include <cstdint>
#include <vector>

namespace datafile {

std::vector<uint8_t> EncodeTileCells(const std::vector<uint32_t>& cells);

} // namespace datafile
