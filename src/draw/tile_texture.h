// The texture of a texture page as the tile drawing needs it: the device texture and its texel
// size.
//
// LEAST(gfx): texture pages keep their image data only, so this decodes a page's PNG or QIOF image
// into a texture on first use and keeps it while the page holds the same data; the texture pages
// of the renderer replace it (TexturePage_Get with its texture, loading and lent placeholders).
#pragma once

#include <cstdint>

struct GRTexture;

struct TilePageTexture {
    GRTexture* texture = nullptr;
    float texelWidth = 0, texelHeight = 0; // 1 / width, 1 / height
};

// false when the page does not exist, holds no image or its image does not decode.
bool TilePage_GetTexture(int32_t page, TilePageTexture* out);
// Frees the textures made so far.
void TilePage_FreeTextures();
