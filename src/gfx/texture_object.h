// The texture object as image loading needs it.
//
// LEAST(gfx): a texture made from an image's header keeps the image bytes, its size and format;
// no device texture is made. The renderer's texture objects replace this record and its two
// operations.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kTextureFlagNotScalable = 0x2; // not halved by the global texture scale

struct GRTexture {
    const uint8_t* source = nullptr; // the encoded image (not owned)
    size_t sourceSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 6; // 6 rgba8unorm, 11 rgba4unorm, or a block-compressed DDS format
    uint32_t flags = 0;
};

// A texture of the image recognised by its leading bytes ("RAW ", "GIF8", the PNG signature,
// "fioq" or "2zoq", FF D8 FF, "DDS "), with the size from its header; null for any other bytes or
// a header that cannot be read. The bytes must stay valid while the texture uses them.
GRTexture* Texture_CreateFromImage(const void* bytes, size_t size, bool scalable);
void GR_Texture_Free(GRTexture* texture);
