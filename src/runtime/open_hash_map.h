// The runtime's instances of the open-addressing map (base/open_hash_map.h): object pointer sets.
#pragma once

#include <cstdint>

#include "base/open_hash_map.h"

// Object pointer sets: the members of a GCObjectContainer and the remembered sets of the collector.
class BRObjectBase;
struct ObjectPointerTraits {
    static int32_t Hash(BRObjectBase* const& p) {
        // The multiplication is done in 32 bits.
        uint32_t h = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p) >> 6) * 7u + 1u;
        return static_cast<int32_t>(h & 0x7FFFFFFF);
    }
    static bool Equal(BRObjectBase* const& a, BRObjectBase* const& b) { return a == b; }
};
class GCPointerSet : public OpenHashMap<BRObjectBase*, BRObjectBase*, ObjectPointerTraits> {
public:
    using OpenHashMap::OpenHashMap;
};
