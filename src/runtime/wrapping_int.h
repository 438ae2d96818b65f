// Integer arithmetic of script values: it wraps in its own width, computed unsigned so the wrap is
// defined. Shared by the value operators and the byte-code machine's value operations.
#pragma once

#include <cstdint>

namespace wrapping_int {

inline int32_t Add32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t Sub32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t Mul32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline int64_t Add64(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
inline int64_t Sub64(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
inline int64_t Mul64(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// The smallest integer divided by -1 traps on x86-64: a divisor of -1 negates (wrapping) instead,
// and its remainder is always 0. The divisor is never 0 here.
inline int32_t Div32(int32_t a, int32_t b) {
    return b == -1 ? Sub32(0, a) : a / b;
}
inline int32_t Rem32(int32_t a, int32_t b) {
    return b == -1 ? 0 : a % b;
}
inline int64_t Div64(int64_t a, int64_t b) {
    return b == -1 ? Sub64(0, a) : a / b;
}
inline int64_t Rem64(int64_t a, int64_t b) {
    return b == -1 ? 0 : a % b;
}

} // namespace wrapping_int
