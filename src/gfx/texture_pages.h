// Texture pages made from the data file's TXTR records.
//
// LEAST(gfx): a page records its image data (in place in the data file) and what the loader tells
// it; the renderer makes device textures from them when it exists.
#pragma once

#include <cstdint>

struct TexturePage {
    const uint8_t* data = nullptr; // the image file's bytes, or null when the file holds none
    uint32_t length = 0;
    uint32_t flags = 0; // bit 0 from the record
    int32_t index = -1; // the TXTR record's index
    uint32_t word4 = 0; // two words of the record kept with the page
    uint32_t word20 = 0;
    bool hasTexture = false; // a device texture exists
    int32_t width = 0, height = 0;
    float invWidth = 0.0f, invHeight = 0.0f;
};

// A new page for image data (null for none) -> its texture id.
int32_t TexturePage_Create(const uint8_t* data, uint32_t length, int32_t reserved, uint32_t flags);
TexturePage* TexturePage_Get(int32_t id);
int32_t TexturePage_Count();
// Completes the texture tables after TXTR.
void TextureManager_Finish();
// Forgets every page (a new game, shut-down).
void TexturePages_Clear();
