// Fixed-size pools of the memory manager.
//
// A chunk is one guarded block of chunkSize + itemSize + 16 bytes, never returned:
//   [0]  the next older chunk
//   [8]  the owning bucket (registered buckets only: the chunk range table leads here)
//   [16, 16 + chunkSize + itemSize)  filled with 0x78; chunkSize / itemSize - 1 items start at
//        (chunk + 16 + itemSize) rounded down to itemSize, so every item is aligned to its size.
// A free item's first word links to the next free item. A new chunk's items are pushed in
// ascending address order, so the item with the highest address is handed out first.
//
// Supply: once one of the manager's own pools has a chunk, the supply thread ("Memory Supply
// Thread", memory_manager.cpp) keeps chunks of it ready: guarded blocks taken from the default
// heap's range for lasting blocks (whatever heap a test swapped in) with their pages already
// faulted in, filled and their items linked in the layout above, so a pool whose free list runs out only puts
// a ready chunk in front of its lists rather than waiting for the system to map a fresh one and filling it
// itself. The thread makes one chunk at a time, for the pool with the smallest share of its ready amount
// ready, and the growths prepared for other structures (MemoryManager_PrepareBlock) before each
// chunk, so that neither a pool a burst emptied nor a prepared growth waits for the others' refills.
// A ready chunk is no pool's until it is linked: only then does it count as a pool chunk
// (MemoryManager_CurrentBytes), join the pool's chunk list and have its range recorded. One is kept ready
// after a pool's first chunk; a pool that found none ready when it needed one keeps about 2 MiB ready
// from then on. The pools of plain records, their maps and value cells (16, 32 and 128 bytes, the value
// cells) keep about 4 MiB ready from their first chunk on, and up to kReadySlots, about 8 MiB, once they
// found none ready, or at most a quarter of the four or more they keep left after taking one.
// A chunk a pool makes itself comes from the same range: from the pages the thread keeps faulted in
// past the chunks made so far (as many as those take, 4 to 32 MiB; huge pages where the system gives
// them) while they last, else from the range's small pages, populated at once. Either way making it never
// changes the address space, so it never waits for the thread's own work.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/memory_manager.h"

// The memory manager's locks (each pool's, the global one, the address locks, the chunk range
// table's): held for a few instructions, so taking one is a single atomic exchange; a waiter spins
// briefly, then yields its time slice. Not recursive.
class MemoryLock {
public:
    constexpr MemoryLock() = default;
    void Lock() {
        if (!held_.exchange(true, std::memory_order_acquire)) return;
        LockContended();
    }
    void Unlock() { held_.store(false, std::memory_order_release); }

private:
    void LockContended();
    std::atomic<bool> held_{false};
};

class alignas(64) CBucketBase {
public:
    // The three virtual operations, in slot order.
    // Fatal when a free item lies outside every chunk; true otherwise. Nothing at run time calls it.
    virtual bool ValidateFreeList() = 0;
    virtual uint32_t ItemSize() const = 0;
    // Registered: pushes the item unchecked. Unregistered: false, changing nothing, unless one of
    // the bucket's chunks holds the item.
    virtual bool Free(void* item) = 0;

    int32_t FreeCount(); // items on the free list (taken under the bucket's lock)
    // The share of the chunks the supply thread keeps ready for the pool that are ready (1 when it
    // keeps none): the supply thread serves the smallest first.
    double ReadyShare() const;

    static constexpr int32_t kReadySlots = 16;

protected:
    constexpr CBucketBase() = default;
    ~CBucketBase() = default;

    void* chunks_ = nullptr;   // newest chunk
    void* freeList_ = nullptr; // first free item
    int32_t freeCount_ = 0;
    MemoryLock lock_;
    // Chunks the supply thread made ready (null: an empty slot). The thread fills empty slots below
    // readyWanted_ (release); a pool takes one by exchanging it for null (acquire).
    // On lines of their own: the supply thread's stores there must not take the lines of the
    // fields every allocation uses.
    alignas(64) std::atomic<void*> ready_[kReadySlots] = {};
    std::atomic<int32_t> readyWanted_{0};
};

template <uint32_t itemSize, uint32_t chunkSize, bool registered>
class CBucket final : public CBucketBase {
    static_assert(itemSize >= 8 && (itemSize & (itemSize - 1)) == 0,
                  "items hold a link and align to their size");
    static_assert(chunkSize / itemSize >= 2, "a chunk holds at least one item");

public:
    static constexpr uint32_t kItemsPerChunk = chunkSize / itemSize - 1;
    static constexpr uint64_t kChunkBytes = uint64_t{chunkSize} + itemSize + 16;

    constexpr CBucket() = default;

    bool ValidateFreeList() override;
    uint32_t ItemSize() const override { return itemSize; }
    bool Free(void* item) override;

    // Null (after the out-of-memory report) when a new chunk cannot be had.
    void* Alloc(bool clear);
    // Up to `count` (at least 1) items in one hold of the lock, as that many Alloc(false) calls
    // would give them: linked through their first words from *head to *tail, the tail's link left
    // as it is. The pool grows as Alloc grows it. 0 (after the report) when it cannot.
    int32_t TakeChain(int32_t count, void** head, void** tail);

    // The supply thread's part: fills the first empty slot below readyWanted_ of `bucket` (one of
    // this type); false when none was empty or the C heap refused a chunk.
    static bool SupplyReady(CBucketBase* bucket);

private:
    // Alloc's way when the free list is empty: called under the lock, which it lets go of, also
    // while it makes a chunk itself.
    void* AllocFromNewChunk(bool clear);
    // A new chunk, filled and its items linked (its range recorded), made without the lock; null
    // when the C heap refused one.
    char* MakeChunk();
    // Under the lock: puts a chunk MakeChunk made in front of the lists; sets *ask for a pool's
    // first, whose successors are made ready.
    void LinkChunk(char* chunk, bool* ask);
    // Links a ready chunk when there is one (false otherwise); sets *ask when the supply thread
    // should make another.
    bool TakeReadyChunk(bool* ask);
    // Under the lock: the larger ready amount from now on (of a pool the supply thread serves).
    void RaiseReady();
    void LinkItems(char* chunk);
    bool Holds(const void* item);
};

extern template class CBucket<16, 1048576, false>;
extern template class CBucket<32768, 1048576, false>;
