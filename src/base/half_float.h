// Conversions between 32-bit floats and IEEE 754 binary16 (the buffers' f16 type).
#pragma once

#include <cstdint>

// Through a 32-bit float; ties round away from zero, subnormal results truncate, NaN -> 0x7E00
// (with the sign), magnitudes from 65520 up -> infinity.
uint16_t FloatToHalf(double value);
// Exact: every half value (zeros, subnormals, normals, infinities, NaNs) as binary32 bits.
uint32_t HalfToFloat(uint16_t half);
