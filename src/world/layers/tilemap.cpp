#include "world/layers/tilemap.h"

#include <algorithm>
#include <cstring>

#include "base/console.h"
#include "world/layers/layer_records.h"
#include "world/room.h"

uint32_t g_TileGlobalMask = 0x7FFFFFFF;

namespace {

uint32_t Word(const uint8_t* p) {
    uint32_t w;
    memcpy(&w, p, 4);
    return w;
}

} // namespace

int32_t Tilemap_DecodeRLE(const uint8_t* source, const uint8_t* sourceEnd, uint32_t* dest, int32_t expected) {
    int64_t remaining = expected;
    int32_t written = 0;
    const uint8_t* p = source;
    while (remaining > 0 && p && p < sourceEnd) {
        const uint8_t header = *p++;
        if (header & 0x80) {
            if (sourceEnd - p < 4) break;
            const uint32_t word = Word(p);
            p += 4;
            const int32_t cells = (header & 0x7F) + 1;
            for (int32_t k = 0; k < cells && written < expected; ++k) dest[written++] = word;
            remaining -= cells;
        } else {
            const int32_t cells = header & 0x7F;
            int32_t k = 0;
            for (; k < cells && sourceEnd - p >= 4; ++k, p += 4) {
                if (written < expected) dest[written++] = Word(p);
            }
            remaining -= k;
            if (k < cells) break;
        }
    }
    if (written != expected)
        g_pDebugConsole->Output("size mismatch got %d expected %d - sz=%d\n", written, expected,
                                static_cast<int32_t>(remaining));
    return written;
}

uint64_t Tilemap_MaxCodedCells(uint64_t codedBytes) {
    // A run packet (5 bytes) stands for up to 128 cells; a trailing shorter piece for at most one
    // more run.
    return (codedBytes / 5 + 1) * 128;
}

void Tilemap_DecodeCells(TilemapElement* element) {
    if (!element || !element->cells || !IsWadPointer(element->cells)) return;
    const int64_t count = static_cast<int64_t>(std::max(element->width, 0)) * std::max(element->height, 0);
    uint32_t* cells = count > 0 ? new uint32_t[static_cast<size_t>(count)]() : nullptr;
    if (cells)
        Tilemap_DecodeRLE(reinterpret_cast<const uint8_t*>(element->cells), WadEnd(), cells,
                          static_cast<int32_t>(count));
    element->cells = cells;
}

void TilemapElement::Resize(int32_t newWidth, int32_t newHeight) {
    if (newWidth == width && newHeight == height) return;
    newWidth = std::max(newWidth, 1);
    newHeight = std::max(newHeight, 1);
    const size_t count = static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight);
    auto* grown = new uint32_t[count]();
    if (cells) {
        const int32_t rows = std::min(newHeight, height);
        const int32_t columns = std::min(newWidth, width);
        for (int32_t row = 0; row < rows; ++row) {
            memcpy(grown + static_cast<size_t>(row) * static_cast<size_t>(newWidth),
                   cells + static_cast<size_t>(row) * static_cast<size_t>(width),
                   4 * static_cast<size_t>(std::max(columns, 0)));
        }
        if (!IsWadPointer(cells)) delete[] cells;
    }
    cells = grown;
    width = newWidth;
    height = newHeight;
}
