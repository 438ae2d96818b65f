// CHashMap: the runner's integer-keyed Robin Hood maps (the room's layer, element and
// instance-element maps; an object type's children and events). They are the runtime's
// OpenHashMap with the two key hashes below; the stored hash has bit 31 clear and is never 0.
#pragma once

#include <cstdint>

#include "runtime/open_hash_map.h"

// The hash of the runner's int32-keyed maps: 1 + key x 0x9E3779B1 on unsigned 32-bit words.
inline uint32_t IntHash(int32_t key) {
    return 1u + static_cast<uint32_t>(key) * 0x9E3779B1u;
}

struct IntKeyTraits {
    static int32_t Hash(const int32_t& key) { return static_cast<int32_t>(IntHash(key) & 0x7FFFFFFF); }
    static bool Equal(const int32_t& a, const int32_t& b) { return a == b; }
};

// 64-bit keys: the key times the Fibonacci multiplier, the high half, plus 1.
struct Int64KeyTraits {
    static int32_t Hash(const int64_t& key) {
        const uint64_t h = (static_cast<uint64_t>(key) * 0x9E3779B97F4A7C55ull) >> 32;
        return static_cast<int32_t>((h + 1) & 0x7FFFFFFF);
    }
    static bool Equal(const int64_t& a, const int64_t& b) { return a == b; }
};

template <typename V>
using CHashMapInt = OpenHashMap<int32_t, V, IntKeyTraits>;
template <typename V>
using CHashMapInt64 = OpenHashMap<int64_t, V, Int64KeyTraits>;
