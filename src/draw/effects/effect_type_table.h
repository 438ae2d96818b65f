// The effect types by name: open addressing with linear probing and robin-hood displacement (an
// entry nearer its home slot than the key being placed gives way and moves on). The hash is
// HashString with the top bit cleared; a hash of 0 marks an empty slot, so a name hashing to 0
// takes 1. The capacity starts at 8 and doubles, re-inserting every entry, when the count passes
// 0.6 of it, or when the longest probe passes 16 and the count 0.4 of it.
//
// Types live from their first entry to Clear (the end of the program, or a new data file).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EffectType;

class EffectTypeTable {
public:
    EffectTypeTable();
    ~EffectTypeTable();
    EffectTypeTable(const EffectTypeTable&) = delete;
    EffectTypeTable& operator=(const EffectTypeTable&) = delete;

    // Enters the type under the name, taking it; a type already there under the name is freed.
    void Insert(const char* name, EffectType* type);
    // The entry, or null.
    EffectType* Lookup(const char* name) const;
    // The entry; else the info text of the global variable "<name>_info" when it holds a string
    // (logged, parsed and entered); else the default type of the name, entered. Never null.
    EffectType* Find(const char* name);
    // Frees every type; back to 8 empty slots.
    void Clear();

    int32_t Count() const { return count_; }
    int32_t Capacity() const { return static_cast<int32_t>(slots_.size()); }
    int32_t LongestProbe() const { return longestProbe_; }

private:
    struct Slot {
        uint32_t hash = 0; // 0: empty
        std::string name;
        EffectType* type = nullptr;
    };
    static uint32_t Hash(const char* name);
    int32_t Distance(uint32_t hash, size_t slot) const;
    void Place(Slot entry);
    void Grow();

    std::vector<Slot> slots_;
    int32_t count_ = 0;
    int32_t longestProbe_ = 0;
};
