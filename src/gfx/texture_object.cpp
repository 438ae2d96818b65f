#include "gfx/texture_object.h"

#include <cstring>

#include "gfx/image/dds.h"
#include "gfx/image/gif.h"
#include "gfx/image/jpeg.h"
#include "gfx/image/png.h"
#include "gfx/image/qiof.h"

namespace {

constexpr uint8_t kPngSignature[4] = {0x89, 'P', 'N', 'G'};
constexpr uint8_t kJpegStart[3] = {0xFF, 0xD8, 0xFF};
constexpr uint32_t kRawKind4444 = 1;

bool Starts(const uint8_t* bytes, size_t size, const void* magic, size_t length) {
    return size >= length && memcmp(bytes, magic, length) == 0;
}

// Width, height and format from the header of a recognised image.
bool ReadHeader(const uint8_t* b, size_t size, int32_t* w, int32_t* h, int32_t* format) {
    *format = 6;
    if (Starts(b, size, "RAW ", 4)) {
        if (size < 16) return false;
        uint32_t words[3];
        memcpy(words, b + 4, sizeof words);
        if (words[0] > INT32_MAX || words[1] > INT32_MAX) return false;
        *w = static_cast<int32_t>(words[0]);
        *h = static_cast<int32_t>(words[1]);
        if (words[2] == kRawKind4444) *format = 11;
        return true;
    }
    if (Starts(b, size, "GIF8", 4)) return GIF_GetSize(b, size, w, h);
    if (Starts(b, size, kPngSignature, sizeof kPngSignature)) return PNG_GetSize(b, size, w, h);
    if (Starts(b, size, "fioq", 4) || Starts(b, size, "2zoq", 4)) return QIOF_GetSize(b, size, w, h);
    if (Starts(b, size, kJpegStart, sizeof kJpegStart)) return JPEG_GetSize(b, size, w, h);
    if (Starts(b, size, "DDS ", 4)) {
        int32_t mips = 0;
        return DDS_ParseHeader(b, size, w, h, &mips, format);
    }
    return false;
}

} // namespace

GRTexture* Texture_CreateFromImage(const void* bytes, size_t size, bool scalable) {
    if (!bytes) return nullptr;
    int32_t w = 0, h = 0, format = 6;
    if (!ReadHeader(static_cast<const uint8_t*>(bytes), size, &w, &h, &format)) return nullptr;
    GRTexture* texture = GR_Texture_Create(0, 0, 0, 0, format);
    if (!texture) return nullptr;
    texture->source = static_cast<const uint8_t*>(bytes);
    texture->sourceSize = size;
    texture->width = w;
    texture->height = h;
    texture->flags = scalable ? 0 : kTexNotScalable;
    return texture;
}
