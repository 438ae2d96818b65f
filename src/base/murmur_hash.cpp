#include "base/murmur_hash.h"

#include <cstring>

namespace {
inline uint32_t Rotl(uint32_t x, int r) {
    return (x << r) | (x >> (32 - r));
}

inline uint32_t Mix(uint32_t k) {
    k *= 0xCC9E2D51u;
    k = Rotl(k, 15);
    return k * 0x1B873593u;
}
} // namespace

uint32_t MurmurHash3(const void* bytes, int32_t length, uint32_t seed) {
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    if (length < 0 || data == nullptr) length = 0;
    uint32_t h = seed;
    int32_t blocks = length / 4;
    for (int32_t i = 0; i < blocks; ++i) {
        uint32_t k;
        std::memcpy(&k, data + i * 4, 4); // little-endian blocks, any alignment
        h ^= Mix(k);
        h = Rotl(h, 13);
        h = h * 5 + 0xE6546B64u;
    }
    const uint8_t* tail = data + blocks * 4;
    uint32_t k = 0;
    switch (length & 3) {
    case 3:
        k ^= uint32_t{tail[2]} << 16;
        [[fallthrough]];
    case 2:
        k ^= uint32_t{tail[1]} << 8;
        [[fallthrough]];
    case 1:
        k ^= tail[0];
        h ^= Mix(k);
    }
    h ^= static_cast<uint32_t>(length);
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}
