// The vector sprite render cache: vertices a vector shape was drawn with, kept as frozen GPU
// vertex buffers under one byte budget, least recently used first out.
//
// Every entry counts its size + 72 bytes against the limit. Each shape keeps a VectorCacheIndex, an
// open-addressing Robin Hood map from a render key (the colour transform and the vertex kind) to a
// VectorCacheKey, which lists that key's entries most recently used first. The global list holds
// every entry, oldest first. A shape's index dies with the shape; its entries stay in the global
// list, detached (key null), until evicted.
//
// Entries used within the last three frames are never evicted by the walks, so a buffer drawn in
// this frame is never destroyed under the batch. The frame number comes from the frame loop
// (VectorSpriteCache_Prune). Main thread only.
#pragma once

#include <cstdint>

struct VertexBufferGPU;
struct VectorCacheIndex;
struct VectorCacheKey;

struct VectorCacheEntry {
    float scale = 0;                     // the edge scale the vertices were made for (0: no edges)
    VertexBufferGPU* vertices = nullptr; // destroyed with the entry
    int32_t vertexCount = 0;
    int32_t size = 0;              // vertexCount x stride
    int64_t lastUsed = 0;          // frame number
    VectorCacheKey* key = nullptr; // owner; null once detached
    VectorCacheEntry* keyNext = nullptr;
    VectorCacheEntry* keyPrevious = nullptr;
    VectorCacheEntry* lruPrevious = nullptr;
    VectorCacheEntry* lruNext = nullptr;
};

struct VectorCacheKey {
    uint64_t hashSource = 0;
    uint8_t textured = 0;
    uint16_t values[8] = {}; // multipliers then additions, red, green, blue, alpha
    VectorCacheIndex* index = nullptr;
    VectorCacheEntry* entries = nullptr; // most recently used first
    int32_t entryCount = 0;
};

struct VectorCacheSlot {
    VectorCacheKey* key = nullptr; // the stored key is its own value
    uint32_t hash = 0;             // 0: empty
};

struct VectorCacheIndex {
    VectorCacheSlot* slots = nullptr;
    int32_t capacity = 0; // a power of two
    int32_t count = 0;
    int32_t mask = 0;
    int32_t growThreshold = 0;      // capacity x 0.6
    int32_t earlyGrowThreshold = 0; // capacity x 0.4, once a probe passed 16
    int32_t longestProbe = 0;
    // Run on a slot's key when the slot is replaced or removed: detaches its entries, deletes it.
    void (*onRemove)(VectorCacheKey* key) = nullptr;

    void Init(int32_t capacity);
    // The slot of a key equal to `key` -> -1.
    int32_t Find(const VectorCacheKey& key) const;
    // Stores the key (the index takes it); an equal stored key is replaced through onRemove.
    void Insert(VectorCacheKey* key);
    // Removes the stored key equal to `key` (onRemove, then backward-shift deletion) -> false when
    // absent.
    bool Remove(const VectorCacheKey& key);
    // Takes the entry off its key -> false when the entry has no key or the key is another index's.
    // A key left without entries is removed and deleted when dropEmptyKey is set.
    bool Unlink(VectorCacheEntry* entry, bool dropEmptyKey);
    // Detaches every key's entries, deletes the keys and the slots.
    void Free();

    static uint32_t Hash(const VectorCacheKey& key);
};

// ---- The cache ----

struct VectorSpriteCacheState {
    int32_t limit = 33554432;
    int32_t used = 0;
    int32_t maxUsed = 0;
    int64_t pruneAge = 1800;
    float pruneFraction = 0.01f;
    int32_t pruneBudget = 0; // carried from frame to frame
    int32_t entryCount = 0;
    VectorCacheEntry* head = nullptr; // oldest
    VectorCacheEntry* tail = nullptr; // newest
    int64_t frame = 0;                // the current frame number
};
extern VectorSpriteCacheState g_VectorSpriteCache;

inline constexpr int32_t kVectorCacheEntryOverhead = 72;

// Frees entries from the oldest while fewer than (wanted, or the limit when negative) + used - limit
// bytes were freed -> true when enough was freed. recentOnly keeps entries used after frame L (L =
// frameLimit when 0 <= frameLimit < frame - 3, else frame - 3); maxEntries < 0: any number. A key
// left empty is deleted unless it is protectedKey.
bool VectorSpriteCache_Evict(int32_t wanted, VectorCacheKey* protectedKey, bool recentOnly,
                             int64_t frameLimit, int32_t maxEntries);
// Once per frame from the frame loop, with the frame counter: trims to the limit, then frees old
// entries within the per-frame budget.
void VectorSpriteCache_Prune(int64_t frame);
void VectorSpriteCache_SetLimit(int32_t limit);
void VectorSpriteCache_SetPruneFraction(float fraction); // clamped to 0..1
void VectorSpriteCache_SetPruneAge(int32_t frames);
// frame - the oldest entry's last use, -1 when empty.
int64_t VectorSpriteCache_GetOldestEntryAge();
// Makes room and adds a new entry first in the key's list, newest in the global list -> null when
// no room can be made (the vertices are then not taken; the caller releases them).
VectorCacheEntry* VectorSpriteCache_Add(VectorCacheKey* key, VertexBufferGPU* vertices, int32_t vertexCount,
                                        int32_t stride, float scale);
// Stamps the entry with the current frame and makes it the newest and its key's first.
void VectorSpriteCache_Touch(VectorCacheEntry* entry);
// Every entry freed, the settings kept (the device's objects are released).
void VectorSpriteCache_FreeEntries();
// Every entry freed and the settings back to their defaults (game end, tests).
void VectorSpriteCache_Reset();
