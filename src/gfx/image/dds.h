// DDS headers of block-compressed textures. The caller has matched the magic "DDS ".
//
// Offsets from the start of the bytes: 4 header size (124), 12 height, 16 width, 28 mip count,
// 32 and 36 the first two reserved words, 76 pixel-format size (32), 80 pixel-format flags (exactly
// 4: FourCC), 84 FourCC; with FourCC "DX10" the extended header's DXGI format at 128. The data
// follows the 128-byte header, or the 148-byte one with "DX10".
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t kDDSFormatDXT5 = 5;    // FourCC "DXT5"
constexpr int32_t kDDSFormatBC7 = 16;    // "DX10" with DXGI format 98
constexpr int32_t kDDSFormatCustom = 17; // FourCC FF FF FF FF: the two reserved words are its extras

// false for blocks shorter than their header, a header or pixel format of the wrong size or flags,
// or a format other than the three above. `extra` (two words, may be null) receives the reserved
// words of format 17.
bool DDS_ParseHeader(const void* bytes, size_t size, int32_t* width, int32_t* height, int32_t* mipCount,
                     int32_t* format, uint32_t* extra = nullptr);
// A new block (free with TextureBuffer_Free) holding the bytes after the header, or null when the
// block is no longer than its header.
void* DDS_CopyData(const void* bytes, size_t size);
