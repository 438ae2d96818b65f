// OpenHashMap: the generic Robin Hood open-addressing map (the runtime's object sets and name index,
// the job manager's token table).
//
// Entries {value, key, hash}; hash 0 marks an empty entry, so a live hash is always above 0 (the
// traits give a 31-bit hash and 0 is mapped to 1). An entry with hash h at index i sits at probe
// distance (capacity + i - (h & mask)) & mask from its home index. Inserts swap with richer
// residents (smaller distance), lookups stop at an empty entry or at a resident richer than the
// probe, and removal shifts the following displaced entries back one place, so no tombstones exist.
//
// Growth doubles the capacity when count > capacity x 0.6, or when a probe has run longer than 16
// and count > capacity x 0.4. Shrinking is left to the owner (Shrink / Rehash).
//
// Traits: static int32_t Hash(const K&) (31 bits), static bool Equal(const K&, const K&).
#pragma once

#include <cstdint>

#include "base/memory_manager.h"

template <typename K, typename V, typename Traits>
class OpenHashMap {
public:
    struct Entry {
        V value;
        K key;
        int32_t hash; // 0 empty
    };
    // Called with the key's and the value's place when an entry is replaced or removed.
    using DeleteCallback = void (*)(K* key, V* value);

    explicit OpenHashMap(int32_t initialCapacity = 8, DeleteCallback callback = nullptr)
        : m_deleteCallback(callback) {
        Allocate(RoundUp(initialCapacity));
    }
    ~OpenHashMap() {
        Destroy();
        MemMgr_Free(m_entries);
    }
    OpenHashMap(const OpenHashMap&) = delete;
    OpenHashMap& operator=(const OpenHashMap&) = delete;

    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return m_capacity; }
    int32_t LongestProbe() const { return m_longestProbe; }
    Entry* Entries() const { return m_entries; }

    static int32_t HashOf(const K& key) {
        int32_t h = Traits::Hash(key) & 0x7FFFFFFF;
        return h == 0 ? 1 : h;
    }

    // The value's place, or null.
    V* Find(const K& key) const {
        int32_t index = IndexOf(key);
        return index < 0 ? nullptr : &m_entries[index].value;
    }
    bool Contains(const K& key) const { return IndexOf(key) >= 0; }

    // Inserts or replaces (the delete callback runs on the replaced entry first).
    void Insert(const K& key, const V& value) {
        if (m_count > m_growThreshold || (m_longestProbe > 16 && m_count > m_shrinkThreshold)) {
            Rehash(m_capacity * 2);
        }
        Entry carried{value, key, HashOf(key)};
        int32_t index = carried.hash & m_mask;
        int32_t distance = 0;
        for (int32_t steps = 0;; ++steps) {
            Entry& resident = m_entries[index];
            if (resident.hash == 0) {
                resident = carried;
                ++m_count;
                if (steps > m_longestProbe) m_longestProbe = steps;
                return;
            }
            int32_t residentDistance = Distance(resident.hash, index);
            if (residentDistance == distance && resident.hash == carried.hash &&
                Traits::Equal(resident.key, carried.key)) {
                if (m_deleteCallback) m_deleteCallback(&resident.key, &resident.value);
                resident = carried;
                return;
            }
            if (residentDistance < distance) {
                Entry swapped = resident;
                resident = carried;
                carried = swapped;
                distance = residentDistance;
            }
            index = (index + 1) & m_mask;
            ++distance;
        }
    }

    bool Remove(const K& key) {
        int32_t index = IndexOf(key);
        if (index < 0) return false;
        if (m_deleteCallback) m_deleteCallback(&m_entries[index].key, &m_entries[index].value);
        RemoveAt(index);
        return true;
    }

    // Every live entry goes through the delete callback; the map is left empty at its capacity.
    void Destroy() {
        for (int32_t i = 0; i < m_capacity; ++i) {
            Entry& e = m_entries[i];
            if (e.hash == 0) continue;
            if (m_deleteCallback) m_deleteCallback(&e.key, &e.value);
            e.hash = 0;
        }
        m_count = 0;
        m_longestProbe = 0;
    }

    // Re-inserts every live entry into new storage of the given power-of-two capacity (at least
    // large enough for the count).
    void Rehash(int32_t newCapacity) {
        newCapacity = RoundUp(newCapacity);
        Entry* old = m_entries;
        int32_t oldCapacity = m_capacity;
        Allocate(newCapacity);
        for (int32_t i = 0; i < oldCapacity; ++i) {
            if (old[i].hash != 0) InsertFresh(old[i]);
        }
        MemMgr_Free(old);
    }

    // Calls f(key, value) for every live entry; f must not change the map.
    template <typename F>
    void ForEach(F&& f) const {
        for (int32_t i = 0; i < m_capacity; ++i) {
            if (m_entries[i].hash != 0) f(m_entries[i].key, m_entries[i].value);
        }
    }

private:
    static int32_t RoundUp(int32_t n) {
        int32_t c = 8;
        while (c < n) c *= 2;
        return c;
    }
    void Allocate(int32_t capacity) {
        m_capacity = capacity;
        m_mask = capacity - 1;
        m_count = 0;
        m_longestProbe = 0;
        m_growThreshold = static_cast<int32_t>(static_cast<float>(capacity) * 0.6f);
        m_shrinkThreshold = static_cast<int32_t>(static_cast<float>(capacity) * 0.4f);
        m_entries = static_cast<Entry*>(MemMgr_Alloc(sizeof(Entry) * static_cast<uint64_t>(capacity)));
    }
    int32_t Distance(int32_t hash, int32_t index) const {
        return (m_capacity + index - (hash & m_mask)) & m_mask;
    }

    int32_t IndexOf(const K& key) const {
        int32_t hash = HashOf(key);
        int32_t index = hash & m_mask;
        for (int32_t distance = 0;; ++distance) {
            const Entry& e = m_entries[index];
            if (e.hash == 0 || Distance(e.hash, index) < distance) return -1;
            if (e.hash == hash && Traits::Equal(e.key, key)) return index;
            index = (index + 1) & m_mask;
        }
    }

    // Insert of a key known to be absent, without growth checks (rehash).
    void InsertFresh(Entry carried) {
        int32_t index = carried.hash & m_mask;
        int32_t distance = 0;
        for (int32_t steps = 0;; ++steps) {
            Entry& resident = m_entries[index];
            if (resident.hash == 0) {
                resident = carried;
                ++m_count;
                if (steps > m_longestProbe) m_longestProbe = steps;
                return;
            }
            int32_t residentDistance = Distance(resident.hash, index);
            if (residentDistance < distance) {
                Entry swapped = resident;
                resident = carried;
                carried = swapped;
                distance = residentDistance;
            }
            index = (index + 1) & m_mask;
            ++distance;
        }
    }

    // Backward shift: displaced successors move back one place until an empty or home entry.
    void RemoveAt(int32_t index) {
        for (;;) {
            int32_t next = (index + 1) & m_mask;
            Entry& e = m_entries[next];
            if (e.hash == 0 || Distance(e.hash, next) == 0) break;
            m_entries[index] = e;
            index = next;
        }
        m_entries[index].hash = 0;
        --m_count;
    }

    int32_t m_capacity = 0;
    int32_t m_count = 0;
    int32_t m_mask = 0;
    int32_t m_growThreshold = 0;
    Entry* m_entries = nullptr;
    DeleteCallback m_deleteCallback = nullptr;
    int32_t m_longestProbe = 0;
    int32_t m_shrinkThreshold = 0;
};
