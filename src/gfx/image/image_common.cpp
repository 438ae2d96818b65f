#include "gfx/image/image_common.h"

#include <cstring>

#include "base/console.h"
#include "base/main_thread.h"
#include "base/memory_manager.h"

void TextureBuffer_Free(void* block) {
    if (block) MemoryManager_Free(block);
}

void Image_Downsample2x(uint32_t* pixels, int32_t* width, int32_t* height) {
    const int64_t w = *width, h = *height;
    const int64_t w2 = w / 2, h2 = h / 2;
    if (w2 < 1 || h2 < 1) return;
    const int64_t stepX = (w << 16) / w2;
    const int64_t stepY = (h << 16) / h2;
    // Every source texel read lies at or after the texel being written (the source positions
    // advance at least twice as fast), so the halving works in place.
    auto* bytes = reinterpret_cast<uint8_t*>(pixels);
    for (int64_t y = 0; y < h2; ++y) {
        const int64_t sy = (y * stepY) >> 16;
        const uint8_t* row0 = bytes + sy * w * 4;
        const uint8_t* row1 = row0 + w * 4;
        uint8_t* out = bytes + y * w2 * 4;
        for (int64_t x = 0; x < w2; ++x) {
            const int64_t sx = ((x * stepX) >> 16) * 4;
            for (int c = 0; c < 4; ++c)
                out[x * 4 + c] = static_cast<uint8_t>(
                    (row0[sx + c] + row0[sx + 4 + c] + row1[sx + c] + row1[sx + 4 + c]) >> 2);
        }
    }
    *width = static_cast<int32_t>(w2);
    *height = static_cast<int32_t>(h2);
}

void Image_ApplyScale(uint32_t* pixels, int32_t* width, int32_t* height, int32_t scale) {
    while (scale >= 2 && *width >= 2 && *height >= 2) {
        Image_Downsample2x(pixels, width, height);
        scale /= 2;
    }
}

namespace image_detail {

bool SizeAllowed(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= kImageMaxSide && height <= kImageMaxSide;
}

uint32_t* AllocPixels(int64_t width, int64_t height, bool clear) {
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    void* block = MemoryManager_AllocAligned(bytes, 16, __FILE__, __LINE__);
    if (block && clear) memset(block, 0, bytes);
    return static_cast<uint32_t*>(block);
}

void* AllocBlock(uint64_t bytes) {
    return MemoryManager_AllocAligned(bytes ? bytes : 1, 16, __FILE__, __LINE__);
}

void FreeBlock(void* block) {
    if (block) MemoryManager_Free(block);
}

void ConsoleLine(const char* text) {
    g_pDebugConsole->Output("%s", text);
}

bool OnMainThread() {
    return IsMainThread();
}

} // namespace image_detail
