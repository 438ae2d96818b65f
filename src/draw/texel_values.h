// Texel components read from a read-back pixel as numbers, for the pixel-read built-ins.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/half_float.h"

// The half float at p as a float.
inline float HalfAt(const uint8_t* p) {
    uint16_t half;
    memcpy(&half, p, 2);
    const uint32_t bits = HalfToFloat(half);
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

// The float at p (unaligned).
inline float FloatAt(const uint8_t* p) {
    float f;
    memcpy(&f, p, 4);
    return f;
}
