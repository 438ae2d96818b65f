#include "gfx/sprite_decode.h"

bool Sprite_DecodeImageData(int32_t, const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {
    return false;
}
