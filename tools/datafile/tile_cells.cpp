#include "tile_cells.h"

#include <cstddef>

namespace datafile {

static void PutWord(std::vector<uint8_t>& out, uint32_t w) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
}

std::vector<uint8_t> EncodeTileCells(const std::vector<uint32_t>& cells) {
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < cells.size()) {
        size_t run = 1;
        while (i + run < cells.size() && run < 128 && cells[i + run] == cells[i]) ++run;
        if (run >= 2) {
            out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
            PutWord(out, cells[i]);
            i += run;
            continue;
        }
        // Literals up to the start of the next run of two or more.
        size_t count = 1;
        while (i + count < cells.size() && count < 127 &&
               !(i + count + 1 < cells.size() && cells[i + count] == cells[i + count + 1]))
            ++count;
        out.push_back(static_cast<uint8_t>(count));
        for (size_t k = 0; k < count; ++k) PutWord(out, cells[i + k]);
        i += count;
    }
    return out;
}

} // namespace datafile
