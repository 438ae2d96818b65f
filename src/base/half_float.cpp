#include "base/half_float.h"

#include <bit>
#include <cfloat>
#include <cmath>

uint16_t FloatToHalf(double value) {
    // Out-of-range doubles become infinities explicitly (the plain conversion is undefined).
    float f;
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
        f = value < 0 ? -INFINITY : INFINITY;
    else
        f = static_cast<float>(value);

    uint32_t bits = std::bit_cast<uint32_t>(f);
    uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000);
    uint32_t e = (bits >> 23) & 0xFF;
    uint32_t m = bits & 0x7FFFFF;

    if (e == 0xFF && m != 0) return sign | 0x7E00;
    // Round at the first bit below the half's 10-bit mantissa, ties away from zero.
    uint32_t rounded = (m & 0x1000) ? m + 0x2000 : m;
    if (e >= 143) return sign | 0x7C00; // 65536 and above, and infinities
    if (e >= 113) {
        if (rounded & 0x800000)
            return sign | static_cast<uint16_t>((e - 111) << 10); // carried: next power of two
        return sign | static_cast<uint16_t>(((e - 112) << 10) | (rounded >> 13));
    }
    // Subnormal or zero. The implicit bit is added to the rounded mantissa so that a rounding
    // carry out of the mantissa reaches the next power of two instead of being lost.
    uint32_t shift = 126 - e;
    if (shift >= 24) return sign;
    uint32_t significand = (m | 0x800000) + (rounded - m);
    return sign | static_cast<uint16_t>(significand >> shift);
}

uint32_t HalfToFloat(uint16_t half) {
    uint32_t sign = static_cast<uint32_t>(half & 0x8000) << 16;
    uint32_t e = (half >> 10) & 0x1F;
    uint32_t m = half & 0x3FF;
    if (e == 0x1F) return sign | 0x7F800000 | (m << 13); // infinities; NaNs keep their payload
    if (e != 0) return sign | ((e + 112) << 23) | (m << 13);
    if (m == 0) return sign;
    // Subnormal: normalise so the leading bit becomes the implicit one.
    int shift = std::countl_zero(m) - 21; // places to bring the leading 1 to bit 10
    m <<= shift;
    return sign | (static_cast<uint32_t>(113 - shift) << 23) | ((m & 0x3FF) << 13);
}
