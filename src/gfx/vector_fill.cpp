// SWF fills: the colour of a gradient at a ratio, and bitmaps decoded into texture pages.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gfx/image/gif.h"
#include "gfx/image/image_common.h"
#include "gfx/image/jpeg.h"
#include "gfx/image/png.h"
#include "gfx/texture.h"
#include "gfx/texture_pages.h"
#include "gfx/vector_sprite.h"
#include "io/zlib_stream.h"

uint32_t SWF_GradientColourAt(const VectorFillStyle* g, int32_t position) {
    if (!g || g->entries.empty()) return 0;
    const int32_t p = std::clamp(position, 0, 255);
    const std::vector<VectorGradientEntry>& e = g->entries;
    if (p < e.front().ratio) return e.front().colour;
    if (p >= e.back().ratio) return e.back().colour;
    size_t i = 1;
    while (i < e.size() && e[i].ratio < p) ++i;
    if (i >= e.size()) return e.back().colour;
    // Ratios come from the record: out-of-order or out-of-range stops must not overflow.
    const int64_t span = int64_t(e[i].ratio) - e[i - 1].ratio;
    const int64_t offset = int64_t(p) - e[i - 1].ratio;
    const uint32_t t = span != 0 ? uint32_t(std::clamp<int64_t>(offset * 256 / span, 0, 256)) : 0u;
    const uint32_t next = e[i].colour, old = e[i - 1].colour;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t a = (next >> shift) & 0xFF, b = (old >> shift) & 0xFF;
        out |= (((t * a) >> 8) + (((256 - t) * b) >> 8)) << shift;
    }
    return out;
}

namespace {

using image_detail::SizeAllowed;

// A new block of pixels the caller frees with TextureBuffer_Free.
uint32_t* Pixels(int32_t w, int32_t h) {
    return image_detail::AllocPixels(w, h, false);
}

uint32_t* DecodeJpeg(const uint8_t* data, size_t size, int32_t* w, int32_t* h) {
    return data && size ? JPEG_Decode(data, size, w, h) : nullptr;
}

} // namespace

void SWF_DecodeBitmapFill(SWFItem* item, int32_t kind, int32_t width, int32_t height, const uint8_t* data,
                          size_t dataSize, const uint8_t* alpha, size_t alphaSize, const uint8_t* palette,
                          size_t paletteSize, const uint8_t* jpegTables, size_t jpegTablesSize) {
    if (!item || kind < 0 || kind > 9) return;
    uint32_t* pixels = nullptr;
    int32_t w = width, h = height;
    switch (kind) {
    case 0: {
        std::vector<uint8_t> joined;
        if (jpegTables) joined.assign(jpegTables, jpegTables + jpegTablesSize);
        if (data) joined.insert(joined.end(), data, data + dataSize);
        pixels = DecodeJpeg(joined.data(), joined.size(), &w, &h);
        break;
    }
    case 1:
        pixels = DecodeJpeg(data, dataSize, &w, &h);
        break;
    case 2: {
        pixels = DecodeJpeg(data, dataSize, &w, &h);
        if (!pixels) break;
        const size_t count = size_t(w) * size_t(h);
        std::vector<uint8_t> inflated;
        ZlibStream_Inflate(alpha, alphaSize, &inflated, count);
        if (inflated.size() < count) {
            TextureBuffer_Free(pixels);
            pixels = nullptr;
            break;
        }
        for (size_t i = 0; i < count; ++i)
            pixels[i] = (pixels[i] & 0x00FFFFFFu) | (uint32_t(inflated[i]) << 24);
        break;
    }
    case 3:
        pixels = data && dataSize ? PNG_Decode(data, dataSize, false, &w, &h) : nullptr;
        break;
    case 4:
        pixels = data && dataSize ? ReadGIF(data, dataSize, &w, &h, false) : nullptr;
        break;
    case 5:
    case 8: {
        if (!SizeAllowed(w, h) || !data || !palette) break;
        const size_t row = (size_t(w) + 3) & ~size_t(3);
        if (dataSize < row * size_t(h)) break;
        pixels = Pixels(w, h);
        if (!pixels) break;
        for (int32_t y = 0; y < h && pixels; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                const size_t index = data[size_t(y) * row + size_t(x)];
                if (index * 4 + 4 > paletteSize) {
                    TextureBuffer_Free(pixels);
                    pixels = nullptr;
                    break;
                }
                memcpy(&pixels[size_t(y) * size_t(w) + size_t(x)], palette + index * 4, 4);
            }
        }
        break;
    }
    default: { // 6, 7, 9: 32-bit pixels, bytes R, G, B, A
        if (!SizeAllowed(w, h) || !data || dataSize / 4 < size_t(w) * size_t(h)) break;
        pixels = Pixels(w, h);
        if (pixels) memcpy(pixels, data, size_t(w) * size_t(h) * 4);
        break;
    }
    }
    if (!pixels) return;
    if (w > 0 && h > 0) {
        const int32_t page =
            TexturePage_CreateFromPixels(w, h, pixels, uint32_t(size_t(w) * size_t(h) * 4), TEXFMT_RGBA8, 0);
        if (page >= 0) {
            item->page = page;
            const TexturePage* p = TexturePage_Find(page);
            item->texture = p ? p->texture : nullptr;
            item->width = w;
            item->height = h;
        }
    }
    TextureBuffer_Free(pixels);
}
