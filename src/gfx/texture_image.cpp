// Textures made from encoded images: the kind is told by the leading bytes, the size read from the
// header when the texture is made, and the image decoded only when its device texture is made.
#include "gfx/texture.h"

#include "base/console.h"
#include "gfx/image/dds.h"
#include "gfx/image/gif.h"
#include "gfx/image/image_common.h"
#include "gfx/image/jpeg.h"
#include "gfx/image/png.h"
#include "gfx/image/qiof.h"
#include "gfx/texture_internal.h"

#include <algorithm>
#include <cstring>

namespace texture_detail {
namespace {

enum class ImageKind { Unknown, Raw, Gif, Png, Qiof, Jpeg, Dds };

constexpr uint8_t kPngSignature[4] = {0x89, 'P', 'N', 'G'};
constexpr uint8_t kJpegStart[3] = {0xFF, 0xD8, 0xFF};
constexpr uint32_t kRawHeaderBytes = 16;
constexpr uint32_t kRawKindRgba4 = 1;

bool Starts(const uint8_t* bytes, size_t size, const void* magic, size_t length) {
    return size >= length && memcmp(bytes, magic, length) == 0;
}

ImageKind KindOf(const uint8_t* b, size_t size) {
    if (!b) return ImageKind::Unknown;
    if (Starts(b, size, "RAW ", 4)) return ImageKind::Raw;
    if (Starts(b, size, "GIF8", 4)) return ImageKind::Gif;
    if (Starts(b, size, kPngSignature, sizeof kPngSignature)) return ImageKind::Png;
    if (Starts(b, size, "fioq", 4) || Starts(b, size, "2zoq", 4)) return ImageKind::Qiof;
    if (Starts(b, size, kJpegStart, sizeof kJpegStart)) return ImageKind::Jpeg;
    if (Starts(b, size, "DDS ", 4)) return ImageKind::Dds;
    return ImageKind::Unknown;
}

uint32_t U32(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

// A "RAW " image's size and format -> false when the header or the texels are cut short, or a side
// does not fit a texture.
bool ReadRawHeader(const uint8_t* b, size_t size, int32_t* width, int32_t* height, int32_t* format) {
    if (size < kRawHeaderBytes) return false;
    const uint32_t w = U32(b + 4), h = U32(b + 8);
    if (w > INT32_MAX || h > INT32_MAX) return false;
    *format = U32(b + 12) == kRawKindRgba4 ? TEXFMT_RGBA4 : TEXFMT_RGBA8;
    if (size - kRawHeaderBytes < LevelBytes(w, h, *format)) return false;
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    return true;
}

// Level i of a DDS image: max(1, side >> i), in whole blocks.
uint64_t DdsLevelBytes(int32_t width, int32_t height, int32_t format, int level) {
    const int64_t w = std::max<int64_t>(1, int64_t(width) >> level);
    const int64_t h = std::max<int64_t>(1, int64_t(height) >> level);
    return LevelBytes(w, h, format);
}

} // namespace

bool DecodeSourceImage(const GRTexture* texture, DecodedImage* out) {
    *out = {};
    const uint8_t* bytes = texture->source;
    const size_t size = texture->sourceSize;
    int32_t w = -1, h = -1;
    switch (KindOf(bytes, size)) {
    case ImageKind::Raw: {
        int32_t format = TEXFMT_RGBA8;
        if (!ReadRawHeader(bytes, size, &w, &h, &format) || format != texture->format) return false;
        *out = {nullptr, bytes + kRawHeaderBytes, LevelBytes(w, h, format), w, h};
        return w > 0 && h > 0;
    }
    case ImageKind::Png:
        out->block = PNG_Decode(bytes, size, !(texture->flags & kTexNotScalable), &w, &h);
        break;
    case ImageKind::Gif:
        out->block = ReadGIF(bytes, size, &w, &h, true);
        break;
    case ImageKind::Qiof:
        out->block = QIOF_Decode(bytes, size, &w, &h);
        break;
    case ImageKind::Jpeg:
        out->block = JPEG_Decode(bytes, size, &w, &h);
        break;
    case ImageKind::Dds: {
        int32_t dw = 0, dh = 0, mips = 0, format = 0;
        if (!DDS_ParseHeader(bytes, size, &dw, &dh, &mips, &format)) return false;
        if (dw != texture->width || dh != texture->height || format != texture->format) return false;
        out->block = DDS_CopyData(bytes, size);
        if (!out->block) return false;
        // The bytes after the header, every level included.
        out->bytes = size - (bytes[84] == 'D' && memcmp(bytes + 84, "DX10", 4) == 0 ? 148 : 128);
        out->texels = static_cast<const uint8_t*>(out->block);
        out->width = dw;
        out->height = dh;
        // At least level 0 must be there.
        if (out->bytes < DdsLevelBytes(dw, dh, format, 0)) {
            FreeDecodedImage(out);
            return false;
        }
        return true;
    }
    case ImageKind::Unknown:
        return false;
    }
    if (!out->block) return false;
    out->texels = static_cast<const uint8_t*>(out->block);
    out->bytes = LevelBytes(w, h, TEXFMT_RGBA8);
    out->width = w;
    out->height = h;
    return true;
}

void FreeDecodedImage(DecodedImage* image) {
    TextureBuffer_Free(image->block);
    *image = {};
}

uint32_t DdsLevelsThatFit(int32_t width, int32_t height, int32_t format, int wanted, uint64_t bytes) {
    uint64_t used = 0;
    int levels = 0;
    while (levels < wanted) {
        const uint64_t next = DdsLevelBytes(width, height, format, levels);
        if (next > bytes - used) break;
        used += next;
        ++levels;
    }
    return static_cast<uint32_t>(levels);
}

} // namespace texture_detail

using namespace texture_detail;

GRTexture* Texture_CreateFromImage(const void* image, size_t size, TextureInfo* info, bool scalable) {
    const auto* b = static_cast<const uint8_t*>(image);
    const ImageKind kind = KindOf(b, size);
    if (kind == ImageKind::Unknown) return nullptr;
    // The header first: a decoder may raise an error, and nothing is made yet.
    int32_t w = 1, h = 1, format = TEXFMT_RGBA8, levels = 0;
    bool read = false;
    switch (kind) {
    case ImageKind::Raw:
        if (!ReadRawHeader(b, size, &w, &h, &format)) return nullptr;
        read = true;
        break;
    case ImageKind::Gif:
        read = GIF_GetSize(b, size, &w, &h);
        break;
    case ImageKind::Png:
        read = PNG_GetSize(b, size, &w, &h);
        break;
    case ImageKind::Qiof:
        read = QIOF_GetSize(b, size, &w, &h);
        break;
    case ImageKind::Jpeg:
        read = JPEG_GetSize(b, size, &w, &h);
        break;
    case ImageKind::Dds:
        read = DDS_ParseHeader(b, size, &w, &h, &levels, &format);
        break;
    case ImageKind::Unknown:
        break;
    }
    if (!read || w < 0 || h < 0) {
        g_pDebugConsole->Output("an error occured\n");
        w = h = 1, format = TEXFMT_RGBA8, levels = 0;
    }
    // No pixel memory: the image is the texture's source.
    GRTexture* texture = GR_Texture_Create(1, 1, 0, kTexCreateRenderTarget, format);
    if (!texture) return nullptr;
    texture->width = w, texture->height = h;
    if (kind != ImageKind::Raw && !scalable) texture->flags |= kTexNotScalable;
    if (levels > 1) {
        texture->flags |= kTexOwnMips;
        texture->mipLimit = levels;
    }
    texture->source = b;
    texture->sourceSize = size;
    if (info) *info = {w, h, format == TEXFMT_RGBA8 ? 32 : 16, levels > 1 ? levels : 0, format, 0};
    return texture;
}
