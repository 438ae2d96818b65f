// Image bytes decoded into a sprite: the sprites that load from memory or from an address.
//
// LEAST(gfx): no image decoder is built yet, so every decode fails; the sprite stays empty.
#pragma once

#include <cstdint>

// Decodes an image (PNG, JPEG, GIF ...) into the frames of a sprite, with the four parameters of
// the load (frame count, background removal, smoothing, origin) -> false when it cannot.
bool Sprite_DecodeImageData(int32_t sprite, const uint8_t* data, int32_t size, int32_t param1, int32_t param2,
                            int32_t param3, int32_t param4);
