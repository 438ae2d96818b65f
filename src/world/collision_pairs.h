// The collision pair set: one 64-bit key per pair of object types joined by a Collision event, the
// larger object index in the high 32 bits and the smaller in the low 32 bits. It is built at game
// start only when some object is managed, some object uses physics, or bit 57 of the header's
// second option word is set; the collision pass walks it for managed instances under rollback.
#pragma once

#include <cstdint>

#include "world/hash_map.h"

using CollisionPairSet = CHashMapInt64<uint8_t>;

// The set built at the last game start; null when none was built.
const CollisionPairSet* CollisionPairs();

// The key of a pair of object indices, in either order.
inline int64_t CollisionPair_Key(int32_t a, int32_t b) {
    const uint32_t lo = static_cast<uint32_t>(a < b ? a : b), hi = static_cast<uint32_t>(a < b ? b : a);
    return static_cast<int64_t>(static_cast<uint64_t>(hi) << 32 | lo);
}

// Sets flag 8 on every object with a Collision event and on each event's other object, fills the
// pair set when it is wanted, and reports its time on the error console (run by ObjectLists_Build).
void CreateColPairs();
// Drops the pair set (ObjectLists_Free).
void CollisionPairs_Free();
