// The vector sprite render cache and the per-shape Robin Hood index of its keys.
#include "gfx/vector_cache.h"

#include <algorithm>
#include <cstring>

#include "gfx/vertex_builder.h"

VectorSpriteCacheState g_VectorSpriteCache;

namespace {

constexpr int32_t kLongProbe = 16;

// The entry leaves the global list.
void LruRemove(VectorCacheEntry* e) {
    VectorSpriteCacheState& c = g_VectorSpriteCache;
    (e->lruPrevious ? e->lruPrevious->lruNext : c.head) = e->lruNext;
    (e->lruNext ? e->lruNext->lruPrevious : c.tail) = e->lruPrevious;
    e->lruPrevious = e->lruNext = nullptr;
}

void LruAppend(VectorCacheEntry* e) {
    VectorSpriteCacheState& c = g_VectorSpriteCache;
    e->lruPrevious = c.tail;
    e->lruNext = nullptr;
    (c.tail ? c.tail->lruNext : c.head) = e;
    c.tail = e;
}

void KeyListRemove(VectorCacheEntry* e) {
    VectorCacheKey* k = e->key;
    (e->keyPrevious ? e->keyPrevious->keyNext : k->entries) = e->keyNext;
    if (e->keyNext) e->keyNext->keyPrevious = e->keyPrevious;
    e->keyPrevious = e->keyNext = nullptr;
}

void KeyListPushFront(VectorCacheKey* k, VectorCacheEntry* e) {
    e->keyPrevious = nullptr;
    e->keyNext = k->entries;
    if (k->entries) k->entries->keyPrevious = e;
    k->entries = e;
}

// Every entry of the key loses it; the entries stay in the global list until evicted.
void DetachEntries(VectorCacheKey* k) {
    for (VectorCacheEntry* e = k->entries; e;) {
        VectorCacheEntry* next = e->keyNext;
        e->key = nullptr;
        e->keyNext = e->keyPrevious = nullptr;
        e = next;
    }
    k->entries = nullptr;
    k->entryCount = 0;
}

void RemoveKey(VectorCacheKey* k) {
    DetachEntries(k);
    delete k;
}

bool SameKey(const VectorCacheKey& a, const VectorCacheKey& b) {
    return a.textured == b.textured && memcmp(a.values, b.values, sizeof a.values) == 0;
}

// Distance of the element in slot i from its home slot.
int32_t ProbeDistance(const VectorCacheIndex& x, int32_t slot, uint32_t hash) {
    return (slot - int32_t(hash & uint32_t(x.mask)) + x.capacity) & x.mask;
}

// The head entry freed: unlinked from its key (dropping it when empty, unless protected), its
// buffer destroyed -> its bytes.
int32_t FreeHead(VectorCacheKey* protectedKey) {
    VectorSpriteCacheState& c = g_VectorSpriteCache;
    VectorCacheEntry* e = c.head;
    if (e->key && e->key->index) e->key->index->Unlink(e, e->key != protectedKey);
    LruRemove(e);
    if (e->vertices) {
        VertexBufferGPU_Release(e->vertices);
        delete e->vertices;
    }
    const int32_t bytes = e->size + kVectorCacheEntryOverhead;
    delete e;
    --c.entryCount;
    return bytes;
}

// Frees from the head while fewer than `need` bytes were freed (see VectorSpriteCache_Evict) -> the
// bytes freed.
int64_t EvictNeed(int64_t need, VectorCacheKey* protectedKey, bool recentOnly, int64_t frameLimit,
                  int32_t maxEntries) {
    VectorSpriteCacheState& c = g_VectorSpriteCache;
    const int64_t recent = c.frame - 3;
    const int64_t last = frameLimit >= 0 && frameLimit < recent ? frameLimit : recent;
    int64_t freed = 0;
    int32_t count = 0;
    while (c.head && freed < need && (maxEntries < 0 || count < maxEntries)) {
        if (recentOnly && c.head->lastUsed > last) break;
        freed += FreeHead(protectedKey);
        ++count;
    }
    c.used = int32_t(c.used - freed);
    if (!c.head) c.tail = nullptr;
    return freed;
}

} // namespace

// ---- VectorCacheIndex ----

uint32_t VectorCacheIndex::Hash(const VectorCacheKey& key) {
    const uint32_t h = (uint32_t(key.hashSource >> 32) + uint32_t(key.hashSource)) & 0x7FFFFFFFu;
    return h ? h : 1; // 0 marks an empty slot
}

void VectorCacheIndex::Init(int32_t n) {
    int32_t c = 8;
    while (c < n) c <<= 1;
    slots = new VectorCacheSlot[size_t(c)]();
    capacity = c;
    mask = c - 1;
    count = 0;
    growThreshold = int32_t(double(c) * 0.6);
    earlyGrowThreshold = int32_t(double(c) * 0.4);
    longestProbe = 0;
    if (!onRemove) onRemove = RemoveKey;
}

int32_t VectorCacheIndex::Find(const VectorCacheKey& key) const {
    if (!slots) return -1;
    const uint32_t hash = Hash(key);
    int32_t slot = int32_t(hash & uint32_t(mask));
    for (int32_t distance = 0;; ++distance) {
        const VectorCacheSlot& s = slots[slot];
        if (s.hash == 0 || distance > ProbeDistance(*this, slot, s.hash)) return -1;
        if (s.hash == hash && SameKey(*s.key, key)) return slot;
        slot = (slot + 1) & mask;
    }
}

void VectorCacheIndex::Insert(VectorCacheKey* key) {
    if (!slots) Init(16);
    if (count > growThreshold || (longestProbe > kLongProbe && count > earlyGrowThreshold)) {
        VectorCacheSlot* old = slots;
        const int32_t oldCapacity = capacity;
        Init(capacity * 2);
        for (int32_t i = 0; i < oldCapacity; ++i)
            if (old[i].hash) Insert(old[i].key);
        delete[] old;
    }
    key->index = this;
    VectorCacheSlot carried{key, Hash(*key)};
    int32_t slot = int32_t(carried.hash & uint32_t(mask));
    for (int32_t distance = 0;; ++distance) {
        VectorCacheSlot& s = slots[slot];
        if (s.hash == 0) {
            s = carried;
            ++count;
            longestProbe = std::max(longestProbe, distance);
            return;
        }
        if (s.hash == carried.hash && SameKey(*s.key, *carried.key)) {
            if (s.key != carried.key) onRemove(s.key);
            s = carried;
            return;
        }
        const int32_t existing = ProbeDistance(*this, slot, s.hash);
        if (existing < distance) {
            longestProbe = std::max(longestProbe, distance);
            std::swap(s, carried);
            distance = existing;
        }
        slot = (slot + 1) & mask;
    }
}

bool VectorCacheIndex::Remove(const VectorCacheKey& key) {
    int32_t slot = Find(key);
    if (slot < 0) return false;
    onRemove(slots[slot].key);
    for (;;) {
        const int32_t next = (slot + 1) & mask;
        const VectorCacheSlot& n = slots[next];
        if (n.hash == 0 || ProbeDistance(*this, next, n.hash) == 0) break;
        slots[slot] = n;
        slot = next;
    }
    slots[slot] = VectorCacheSlot{};
    --count;
    return true;
}

bool VectorCacheIndex::Unlink(VectorCacheEntry* entry, bool dropEmptyKey) {
    VectorCacheKey* k = entry->key;
    if (!k || k->index != this) return false;
    KeyListRemove(entry);
    --k->entryCount;
    entry->key = nullptr;
    if (k->entryCount <= 0 && dropEmptyKey) Remove(*k);
    return true;
}

void VectorCacheIndex::Free() {
    for (int32_t i = 0; i < capacity; ++i)
        if (slots[i].hash) RemoveKey(slots[i].key);
    delete[] slots;
    slots = nullptr;
    capacity = count = mask = 0;
}

// ---- The cache ----

bool VectorSpriteCache_Evict(int32_t wanted, VectorCacheKey* protectedKey, bool recentOnly,
                             int64_t frameLimit, int32_t maxEntries) {
    VectorSpriteCacheState& c = g_VectorSpriteCache;
    const int64_t need = int64_t(wanted < 0 ? c.limit : wanted) + c.used - c.limit;
    if (need <= 0) return true;
    return EvictNeed(need, protectedKey, recentOnly, frameLimit, maxEntries) >= need;
}

void VectorSpriteCache_Prune(int64_t frame) {
    VectorSpriteCacheState& c = g_VectorSpriteCache;
    c.frame = frame;
    const int32_t step = std::max(1, int32_t(float(c.limit) * c.pruneFraction));
    const bool aged = frame - c.pruneAge >= 0;
    if (aged) {
        const int32_t share = std::min(step, c.used);
        c.pruneBudget = c.pruneBudget < 0 ? share + c.pruneBudget : share;
    }
    int64_t freed = 0;
    if (c.used > c.limit) {
        freed = EvictNeed(int64_t(c.used) - c.limit, nullptr, true, -1, -1);
        c.maxUsed = c.used;
    }
    if (!aged) return;
    const int64_t budget = int64_t(c.pruneBudget) - freed;
    if (budget > 0) {
        const int64_t released = EvictNeed(budget, nullptr, true, frame - c.pruneAge, -1);
        c.pruneBudget = int32_t(budget - released);
    } else {
        c.pruneBudget = int32_t(budget);
    }
}

void VectorSpriteCache_SetLimit(int32_t n) {
    VectorSpriteCacheState& c = g_VectorSpriteCache;
    if (n != c.limit) c.maxUsed = 0;
    if (n >= c.limit) {
        c.limit = n;
        return;
    }
    n = std::max(n, 0);
    if (c.used > n) {
        const int64_t need = int64_t(c.used) - n;
        const int64_t freed = EvictNeed(need, nullptr, true, -1, -1);
        if (freed < need) {
            // Entries too recent to free lose their keys, so no draw finds them again; they go once
            // they age.
            int64_t passed = 0;
            for (VectorCacheEntry* e = c.head; e && passed < need - freed; e = e->lruNext) {
                if (e->key && e->key->index) e->key->index->Unlink(e, true);
                passed += e->size + kVectorCacheEntryOverhead;
            }
        }
    }
    c.limit = n;
}

void VectorSpriteCache_SetPruneFraction(float fraction) {
    g_VectorSpriteCache.pruneFraction = std::clamp(fraction, 0.0f, 1.0f);
}

void VectorSpriteCache_SetPruneAge(int32_t frames) {
    g_VectorSpriteCache.pruneAge = frames;
}

int64_t VectorSpriteCache_GetOldestEntryAge() {
    const VectorSpriteCacheState& c = g_VectorSpriteCache;
    return c.head ? c.frame - c.head->lastUsed : -1;
}

VectorCacheEntry* VectorSpriteCache_Add(VectorCacheKey* key, VertexBufferGPU* vertices, int32_t vertexCount,
                                        int32_t stride, float scale) {
    VectorSpriteCacheState& c = g_VectorSpriteCache;
    const int64_t size = int64_t(vertexCount) * stride;
    if (size + kVectorCacheEntryOverhead > c.limit) return nullptr;
    if (!VectorSpriteCache_Evict(int32_t(size + kVectorCacheEntryOverhead), key, true, -1, -1))
        return nullptr;
    auto* e = new VectorCacheEntry;
    e->scale = scale;
    e->vertices = vertices;
    e->vertexCount = vertexCount;
    e->size = int32_t(size);
    e->lastUsed = c.frame;
    e->key = key;
    KeyListPushFront(key, e);
    ++key->entryCount;
    LruAppend(e);
    ++c.entryCount;
    c.used += e->size + kVectorCacheEntryOverhead;
    c.maxUsed = std::max(c.maxUsed, c.used);
    return e;
}

void VectorSpriteCache_Touch(VectorCacheEntry* e) {
    e->lastUsed = g_VectorSpriteCache.frame;
    if (e->key && e->key->entries != e) {
        KeyListRemove(e);
        KeyListPushFront(e->key, e);
    }
    if (g_VectorSpriteCache.tail != e) {
        LruRemove(e);
        LruAppend(e);
    }
}

void VectorSpriteCache_FreeEntries() {
    VectorSpriteCacheState& c = g_VectorSpriteCache;
    while (c.head) FreeHead(nullptr);
    c.tail = nullptr;
    c.used = 0;
    c.pruneBudget = 0;
}

void VectorSpriteCache_Reset() {
    VectorSpriteCache_FreeEntries();
    g_VectorSpriteCache = VectorSpriteCacheState{};
}
