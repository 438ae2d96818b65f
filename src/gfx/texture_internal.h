// What the texture files share (gfx/texture*.cpp, render_targets.cpp only).
#pragma once

#include "gfx/texture.h"

#include <cstdint>

namespace texture_detail {

inline constexpr const char* kTexturesSource = "Files/Graphics_API/DirectX11/TexturesM";
inline constexpr const char* kFunctionsSource = "Files/Graphics_API/DirectX11/Graphics_FunctionsM";

// Bytes of width x height texels of a format (block formats in whole 4 x 4 blocks); 0 for sizes below
// 1, kTooManyBytes when the count does not fit 64 bits.
inline constexpr uint64_t kTooManyBytes = ~uint64_t{0};
uint64_t LevelBytes(int64_t width, int64_t height, int32_t format);
// Bytes of a row (a row of blocks for the block formats).
uint64_t RowBytes(int64_t width, int32_t format);

// The texture gained or lost its device objects.
void NotifyResidency(GRTexture* texture, bool resident);

// A source image decoded into texels of the texture's format: owned block (TextureBuffer_Free) and
// its size; for a DDS image every level it brings, one after the other.
struct DecodedImage {
    void* block = nullptr;
    const uint8_t* texels = nullptr;
    uint64_t bytes = 0;
    int32_t width = 0, height = 0;
};
// Decodes the texture's source image by its leading bytes -> false when it does not decode (the
// decoder has said why).
bool DecodeSourceImage(const GRTexture* texture, DecodedImage* out);
void FreeDecodedImage(DecodedImage* image);
// How many of `wanted` levels of a DDS image fit in `bytes`, level 0 first.
uint32_t DdsLevelsThatFit(int32_t width, int32_t height, int32_t format, int wanted, uint64_t bytes);
// The bytes lie in the game data or the built-in images (never freed by a texture).
bool SourceIsShared(const void* bytes);

} // namespace texture_detail
