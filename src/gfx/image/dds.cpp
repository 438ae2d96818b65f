#include "gfx/image/dds.h"

#include <cstring>

#include "gfx/image/image_common.h"

namespace {

constexpr size_t kHeaderSize = 128;
constexpr size_t kDX10HeaderSize = 148;
constexpr uint32_t kDXGIFormatBC7 = 98;

uint32_t U32(const uint8_t* bytes, size_t at) {
    uint32_t v;
    memcpy(&v, bytes + at, 4);
    return v;
}

bool IsDX10(const uint8_t* bytes) {
    return memcmp(bytes + 84, "DX10", 4) == 0;
}

// The size of the header in front of the data, or 0 when the block is shorter than it.
size_t HeaderSize(const uint8_t* bytes, size_t size) {
    if (!bytes || size < kHeaderSize) return 0;
    const size_t header = IsDX10(bytes) ? kDX10HeaderSize : kHeaderSize;
    return size >= header ? header : 0;
}

} // namespace

bool DDS_ParseHeader(const void* data, size_t size, int32_t* width, int32_t* height, int32_t* mipCount,
                     int32_t* format, uint32_t* extra) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (HeaderSize(bytes, size) == 0) return false;
    if (U32(bytes, 4) != 124) return false;
    const int32_t h = static_cast<int32_t>(U32(bytes, 12));
    const int32_t w = static_cast<int32_t>(U32(bytes, 16));
    const int32_t mips = static_cast<int32_t>(U32(bytes, 28));
    const uint32_t reserved0 = U32(bytes, 32), reserved1 = U32(bytes, 36);
    if (U32(bytes, 76) != 32 || U32(bytes, 80) != 4) return false;

    int32_t kind;
    if (memcmp(bytes + 84, "DXT5", 4) == 0) {
        kind = kDDSFormatDXT5;
    } else if (U32(bytes, 84) == 0xFFFFFFFFu) {
        kind = kDDSFormatCustom;
        if (extra) {
            extra[0] = reserved0;
            extra[1] = reserved1;
        }
    } else if (IsDX10(bytes) && U32(bytes, 128) == kDXGIFormatBC7) {
        kind = kDDSFormatBC7;
    } else {
        return false;
    }
    *width = w;
    *height = h;
    *mipCount = mips;
    *format = kind;
    return true;
}

void* DDS_CopyData(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    const size_t header = HeaderSize(bytes, size);
    if (header == 0 || size == header) return nullptr;
    void* block = image_detail::AllocBlock(size - header);
    if (block) memcpy(block, bytes + header, size - header);
    return block;
}
