// The texture object as images need it.
//
// LEAST(gfx): a texture made from a PNG image decoded into 32-bit pixels (red, green, blue, alpha
// bytes), with no device texture; the renderer's texture objects and the other image formats
// replace this record and its two operations.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kTextureFlagNotScalable = 0x2; // not halved by the global texture scale

struct GRTexture {
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 6; // rgba8unorm
    uint32_t flags = 0;
    uint8_t* pixels = nullptr; // width x height x 4 bytes, owned
};

// A texture of the PNG image in memory (the bytes need not outlive the call); null for any other
// bytes or an image that cannot be decoded.
GRTexture* Texture_CreateFromImage(const void* bytes, size_t size, bool scalable);
void GR_Texture_Free(GRTexture* texture);
