#include "base/system_heap.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "base/block_copy.h"
#include "base/memory_bucket.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SYSTEM_HEAP_KEEPS 0
#else
#define SYSTEM_HEAP_KEEPS 1
#endif

namespace {

constexpr size_t kSmallest = 512;                   // requests up to this are taken exactly
constexpr int kFirstPower = 9;                      // class 0 is 512 + 128
constexpr int kClassCount = (26 - kFirstPower) * 4; // up to kSystemHeapLargestKept (2^26)
constexpr size_t kReallocInHeap = size_t{1} << 20;  // larger blocks are not resized by the C heap

// The class of a request above kSmallest and at most kSystemHeapLargestKept: with 2^p < bytes <=
// 2^(p+1), the steps of 2^(p-2) above 2^p.
inline int ClassOf(size_t bytes) {
    const int p = std::bit_width(bytes - 1) - 1;
    const size_t step = size_t{1} << (p - 2);
    const size_t k = (bytes - (size_t{1} << p) + step - 1) / step; // 1 .. 4
    return (p - kFirstPower) * 4 + static_cast<int>(k) - 1;
}
inline size_t BytesOf(int c) {
    const int p = c / 4 + kFirstPower;
    return (size_t{1} << p) + static_cast<size_t>(c % 4 + 1) * (size_t{1} << (p - 2));
}
inline bool Rounded(size_t bytes) {
    return bytes > kSmallest && bytes <= kSystemHeapLargestKept;
}

// The class a block of usable size `usable` was requested as, or -1 when it was not rounded. The
// C heap adds less than a class step to a request (a few bytes, or under a page for a mapping,
// where steps are at least 32 KiB), so the largest class not above the usable size is the one.
int ClassOfBlock(size_t usable) {
    if (usable < BytesOf(0) || usable > kSystemHeapLargestKept + 65536) return -1;
    int c = ClassOf(usable > kSystemHeapLargestKept ? kSystemHeapLargestKept : usable);
    if (BytesOf(c) > usable) --c;
    return c;
}

#if SYSTEM_HEAP_KEEPS
constinit MemoryLock g_Lock;
constinit void* g_Kept[kClassCount] = {};
constinit int64_t g_KeptBytes = 0;
#endif

// A kept block of the class of `bytes`, taken off its list, or null.
void* TakeKept(size_t bytes) {
#if SYSTEM_HEAP_KEEPS
    if (!Rounded(bytes)) return nullptr;
    const int c = ClassOf(bytes);
    if (!g_Kept[c]) return nullptr;
    g_Lock.Lock();
    void* block = g_Kept[c];
    if (block) {
        g_Kept[c] = *static_cast<void**>(block);
        g_KeptBytes -= static_cast<int64_t>(BytesOf(c));
    }
    g_Lock.Unlock();
    return block;
#else
    (void)bytes;
    return nullptr;
#endif
}

// Fresh blocks of this size and more ask for huge pages on the whole 2 MiB pages inside them: a
// first touch then faults a 2 MiB page at a time instead of 512 small ones, which is what filling
// a large array for the first time mostly costs.
constexpr size_t kHugePage = size_t{2} << 20;

void AdviseHugePages(void* block, size_t bytes) {
#if SYSTEM_HEAP_KEEPS
    if (!block || bytes < kHugePage) return;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~uintptr_t{kHugePage - 1};
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~uintptr_t{kHugePage - 1};
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

// --- large blocks: slots of one reserved address range -----------------------------------------
//
// A block of kSlotSmallest bytes and more (up to kSlotBytes) takes a slot of the range of its own.
// Growth then never moves or copies it (the addresses behind it are its own), and a released slot
// keeps the pages its blocks touched for the next large block: an array grown from empty again
// writes into memory already mapped. The pages a slot holds past its block (all of them once it is
// released) count as kept bytes, under the same bound as the free lists; a release or a shrink
// past the bound gives the pages back to the system. A thread takes again the slot it released
// last, else the one released longest ago. Without the range (the addresses could not be reserved, every slot
// taken) large blocks come from the C heap as smaller ones do.
constexpr size_t kSlotBytes = size_t{256} << 20;
constexpr int32_t kSlotCount = 4096; // 1 TiB of addresses, reserved with no memory behind them
// Smaller blocks stay with the size classes: an array of some thousand elements grows faster
// through the kept blocks than through a slot whose lines another core last held.
constexpr size_t kSlotSmallest = size_t{1} << 20;
constexpr size_t kPage = 4096;
constexpr int32_t kSlotsSearched = 8; // the most recent releases looked at for the caller's own

#if SYSTEM_HEAP_KEEPS
struct Slot {
    size_t bytes;         // the block's size (its class); 0 while released
    size_t extent;        // from the slot's start: the bytes whose pages may be mapped
    const void* releaser; // the thread that released it last
    bool huge;            // huge pages asked for
};

// A token of the calling thread.
const void* ThisThread() {
    static thread_local char token;
    return &token;
}

constinit std::atomic<char*> g_Range{nullptr};
constinit Slot g_Slots[kSlotCount] = {};
constinit int32_t g_Warm[kSlotCount] = {}; // released slots that hold pages, in the order released
constinit int32_t g_WarmCount = 0;
constinit int32_t g_Cold[kSlotCount] = {}; // released slots that hold none
constinit int32_t g_ColdCount = 0;
constinit int32_t g_NeverTaken = 0; // slots from here on were never taken
constinit int64_t g_RangeBytes = 0; // the slots' extents together

char* ReserveRange() {
    // Aligned to huge pages, so a slot's whole 2 MiB pages start at its start.
    const size_t bytes = kSlotBytes * kSlotCount;
    void* got = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (got == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(got);
    const uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t{kHugePage - 1};
    if (aligned > start) munmap(got, aligned - start);
    if (aligned + bytes < start + bytes + kHugePage)
        munmap(reinterpret_cast<void*>(aligned + bytes), start + kHugePage - aligned);
    return reinterpret_cast<char*>(aligned);
}

// The range, reserved on first use; null when it cannot be.
char* Range() {
    static char* const range = [] {
        char* reserved = ReserveRange();
        g_Range.store(reserved, std::memory_order_release);
        return reserved;
    }();
    return range;
}

// The slot a block lies in, or -1 (a C heap block).
inline int32_t SlotOf(const void* block) {
    const char* range = g_Range.load(std::memory_order_acquire);
    const uintptr_t offset = reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(range);
    if (!range || offset >= kSlotBytes * kSlotCount) return -1;
    return static_cast<int32_t>(offset / kSlotBytes);
}
inline char* SlotStart(int32_t s) {
    return g_Range.load(std::memory_order_relaxed) + kSlotBytes * static_cast<size_t>(s);
}

// The size a block of `bytes` takes in a slot (its class where it has one), or 0 when it takes none.
size_t SlotBytesFor(size_t bytes) {
    if (bytes < kSlotSmallest || bytes > kSlotBytes) return 0;
    return Rounded(bytes) ? BytesOf(ClassOf(bytes)) : (bytes + kPage - 1) & ~(kPage - 1);
}

// The slot's block becomes `bytes` (0: released), its extent covering it. Under the lock.
void SetSlotBytes(Slot& slot, size_t bytes) {
    const auto keptBefore = static_cast<int64_t>(slot.extent - slot.bytes);
    if (bytes > slot.extent) {
        g_RangeBytes += static_cast<int64_t>(bytes - slot.extent);
        slot.extent = bytes;
    }
    slot.bytes = bytes;
    g_KeptBytes += static_cast<int64_t>(slot.extent - slot.bytes) - keptBefore;
}

// Gives the slot's pages from `from` on back to the system. Called by the slot's owner (or on its
// release, before it is listed again), outside the lock.
void DropPages(int32_t s, size_t from) {
    Slot& slot = g_Slots[s];
    if (slot.extent <= from) return;
    madvise(SlotStart(s) + from, slot.extent - from, MADV_DONTNEED);
    g_Lock.Lock();
    const auto dropped = static_cast<int64_t>(slot.extent - from);
    g_RangeBytes -= dropped;
    g_KeptBytes -= dropped;
    slot.extent = from;
    g_Lock.Unlock();
}

// A block of `bytes` of the slot size in a slot, or null (no range, every slot taken).
void* SlotAlloc(size_t bytes, bool clear) {
    if (!Range()) return nullptr;
    g_Lock.Lock();
    int32_t s = -1;
    if (g_WarmCount > 0) {
        // The last slot this thread released, its pages likely still in this core's caches; else
        // the one released longest ago: another thread's release read the block last (a dead
        // array's elements), and writing lines that core still holds waits for each of them.
        const void* self = ThisThread();
        int32_t pick = 0;
        for (int32_t i = g_WarmCount - 1; i >= 0 && i >= g_WarmCount - kSlotsSearched; --i) {
            if (g_Slots[g_Warm[i]].releaser == self) {
                pick = i;
                break;
            }
        }
        s = g_Warm[pick];
        --g_WarmCount;
        memmove(g_Warm + pick, g_Warm + pick + 1, sizeof(int32_t) * static_cast<size_t>(g_WarmCount - pick));
    } else if (g_ColdCount > 0)
        s = g_Cold[--g_ColdCount];
    else if (g_NeverTaken < kSlotCount)
        s = g_NeverTaken++;
    if (s < 0) {
        g_Lock.Unlock();
        return nullptr;
    }
    Slot& slot = g_Slots[s];
    const size_t mapped = slot.extent;
    SetSlotBytes(slot, bytes);
    const bool overBound = g_KeptBytes > static_cast<int64_t>(kSystemHeapKeptBytes);
    g_Lock.Unlock();
    char* block = SlotStart(s);
    if (overBound) DropPages(s, (bytes + kPage - 1) & ~(kPage - 1));
    // Pages past what the slot mapped were never written: they read as zero already.
    if (clear) memset(block, 0, std::min(bytes, mapped));
    if (bytes >= kHugePage && !slot.huge) {
        madvise(block, kSlotBytes, MADV_HUGEPAGE);
        slot.huge = true;
    }
    return block;
}

// The slot's block now holds `bytes` (of the slot size), where it lies.
void SlotResize(int32_t s, size_t bytes) {
    Slot& slot = g_Slots[s];
    g_Lock.Lock();
    SetSlotBytes(slot, bytes);
    const bool overBound = g_KeptBytes > static_cast<int64_t>(kSystemHeapKeptBytes);
    g_Lock.Unlock();
    if (overBound) DropPages(s, (bytes + kPage - 1) & ~(kPage - 1));
    if (bytes >= kHugePage && !slot.huge) {
        madvise(SlotStart(s), kSlotBytes, MADV_HUGEPAGE);
        slot.huge = true;
    }
}

void SlotFree(int32_t s) {
    Slot& slot = g_Slots[s];
    slot.releaser = ThisThread();
    g_Lock.Lock();
    SetSlotBytes(slot, 0);
    const bool keep = g_KeptBytes <= static_cast<int64_t>(kSystemHeapKeptBytes);
    if (keep) g_Warm[g_WarmCount++] = s;
    g_Lock.Unlock();
    if (keep) return;
    DropPages(s, 0);
    g_Lock.Lock();
    g_Cold[g_ColdCount++] = s;
    g_Lock.Unlock();
}

// --- lasting blocks: one reserved address range, handed out in address order ------------------
//
// Pool chunks are made for good, by the supply thread and now and then by a thread whose pool ran
// dry. Taken from the C heap, each one moves the heap's top: the system changes the address space
// under its write lock, which waits while the supply thread populates another chunk's pages under
// the same lock held for reading, so a thread that needed a chunk at once slept. Here a chunk is
// the next stretch of a range reserved once, and taking one changes nothing in the address space.
//
// The range has two parts. The first asks for huge pages (fewer misses in the address
// translation for memory walked as much as pool items are) and is populated ahead by the supply
// thread; a thread that must not wait takes from it only pages already populated, since faulting
// in a huge page clears 2 MiB at once. Otherwise it takes the next stretch of the second part, of
// small pages, and populates them itself. A lasting block released (rare) gives its pages back;
// its addresses are not used again.
constexpr size_t kLastingHugeBytes = size_t{64} << 30;  // addresses only, no memory behind them
constexpr size_t kLastingSmallBytes = size_t{16} << 30; // the small-page part, after it
constexpr size_t kLastingBytes = kLastingHugeBytes + kLastingSmallBytes;
constexpr size_t kLastingPrefix = 16; // the block's size, before the block

constinit std::atomic<char*> g_Lasting{nullptr};
constinit std::atomic<size_t> g_LastingUsed{0};      // of the huge-page part
constinit std::atomic<size_t> g_LastingPopulated{0}; // its pages before this offset are faulted in
constinit std::atomic<size_t> g_LastingSmallUsed{0}; // of the small-page part
// A caller that must not wait found too few pages populated: they are populated further ahead.
constinit std::atomic<bool> g_LastingOutrun{false};
// The most populated ahead, in times the least.
constexpr size_t kLastingMostAheadFactor = 8;

char* LastingRange() {
    static char* const range = [] {
        void* got = mmap(nullptr, kLastingBytes + kHugePage, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        char* reserved = nullptr;
        if (got != MAP_FAILED) {
            const uintptr_t start = reinterpret_cast<uintptr_t>(got);
            const uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t{kHugePage - 1};
            if (aligned > start) munmap(got, aligned - start);
            if (aligned < start + kHugePage)
                munmap(reinterpret_cast<void*>(aligned + kLastingBytes), start + kHugePage - aligned);
            reserved = reinterpret_cast<char*>(aligned);
            madvise(reserved, kLastingHugeBytes, MADV_HUGEPAGE);
            madvise(reserved + kLastingHugeBytes, kLastingSmallBytes, MADV_NOHUGEPAGE);
        }
        g_Lasting.store(reserved, std::memory_order_release);
        return reserved;
    }();
    return range;
}

inline bool IsLasting(const void* block) {
    const char* range = g_Lasting.load(std::memory_order_acquire);
    return range && reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(range) < kLastingBytes;
}

// The pages a lasting block of `bytes` takes, its size word included; the block may use all of them
// past the size word.
inline size_t LastingSpan(size_t bytes) {
    return (bytes + kLastingPrefix + kPage - 1) & ~(kPage - 1);
}
inline size_t LastingBlockBytes(const void* block) {
    return reinterpret_cast<const size_t*>(block)[-2];
}
// What the block may use, and what it counts for in the range's bytes.
inline size_t LastingUsableBytes(const void* block) {
    return LastingSpan(LastingBlockBytes(block)) - kLastingPrefix;
}

void LastingFree(void* block) {
    const size_t usable = LastingUsableBytes(block);
    madvise(static_cast<char*>(block) - kLastingPrefix, usable + kLastingPrefix, MADV_DONTNEED);
    g_Lock.Lock();
    g_RangeBytes -= static_cast<int64_t>(usable);
    g_Lock.Unlock();
}
#else
inline int32_t SlotOf(const void*) {
    return -1;
}
inline size_t SlotBytesFor(size_t) {
    return 0;
}
inline void* SlotAlloc(size_t, bool) {
    return nullptr;
}
inline void SlotResize(int32_t, size_t) {}
inline bool IsLasting(const void*) {
    return false;
}
#endif

// The bytes a block can hold.
size_t UsableBytes(void* block) {
#if SYSTEM_HEAP_KEEPS
    const int32_t s = SlotOf(block);
    if (s >= 0) return g_Slots[s].bytes;
    if (IsLasting(block)) return LastingUsableBytes(block);
#endif
    return malloc_usable_size(block);
}

void* MoveInto(void* moved, void* block, size_t bytes) {
    const size_t keep = std::min(UsableBytes(block), bytes);
    BlockCopy(moved, block, keep);
    SystemHeap_Free(block);
    return moved;
}

} // namespace

size_t SystemHeap_ClassBytes(size_t bytes) {
    return Rounded(bytes) ? BytesOf(ClassOf(bytes)) : bytes;
}

void* SystemHeap_Alloc(size_t bytes, bool clear) {
    if (const size_t slotBytes = SlotBytesFor(bytes)) {
        if (void* block = SlotAlloc(slotBytes, clear)) return block;
    }
    size_t size = bytes;
    if (Rounded(bytes)) {
        size = BytesOf(ClassOf(bytes));
        if (void* block = TakeKept(bytes)) {
            if (clear) memset(block, 0, size);
            return block;
        }
    }
    void* block = clear ? calloc(1, size) : malloc(size);
    AdviseHugePages(block, size);
    return block;
}

void* SystemHeap_AllocLasting(size_t bytes, bool faultedInOnly) {
#if SYSTEM_HEAP_KEEPS
    if (bytes <= kLastingSmallBytes && LastingRange()) {
        const size_t span = LastingSpan(bytes);
        char* const range = g_Lasting.load(std::memory_order_relaxed);
        char* start = nullptr;
        if (!faultedInOnly) {
            const size_t at = g_LastingUsed.fetch_add(span, std::memory_order_relaxed);
            if (at <= kLastingHugeBytes - span) start = range + at;
        } else {
            size_t at = g_LastingUsed.load(std::memory_order_relaxed);
            while (at + span <= g_LastingPopulated.load(std::memory_order_relaxed)) {
                if (g_LastingUsed.compare_exchange_weak(at, at + span, std::memory_order_relaxed)) {
                    start = range + at;
                    break;
                }
            }
        }
        if (!start) {
            // Before the supply thread populated any (a program's first chunks) nothing was outrun.
            if (faultedInOnly && g_LastingPopulated.load(std::memory_order_relaxed) > 0)
                g_LastingOutrun.store(true, std::memory_order_relaxed);
            const size_t at = g_LastingSmallUsed.fetch_add(span, std::memory_order_relaxed);
            if (at <= kLastingSmallBytes - span) {
                start = range + kLastingHugeBytes + at;
                // Populated in one call: about 40% cheaper than a fault per page as the caller first
                // writes them, and never the two to three times as long some faults take.
                if (faultedInOnly) madvise(start, span, MADV_POPULATE_WRITE);
            }
        }
        if (start) {
            reinterpret_cast<size_t*>(start)[0] = bytes;
            g_Lock.Lock();
            g_RangeBytes += static_cast<int64_t>(span - kLastingPrefix);
            g_Lock.Unlock();
            return start + kLastingPrefix;
        }
    }
#else
    (void)faultedInOnly;
#endif
    return SystemHeap_Alloc(bytes, false);
}

bool SystemHeap_PopulateLasting(size_t ahead) {
#if SYSTEM_HEAP_KEEPS
    char* range = g_Lasting.load(std::memory_order_acquire);
    if (!range) return false;
    // As much again as the blocks handed out, within bounds, as a heap grows: a program whose pools
    // took much takes much in its bursts too. Where the host backs fresh memory slowly (about 1 ms
    // per MiB has been seen right after another process freed its memory) this thread populates
    // more slowly than a burst takes chunks, so what a burst takes must be there before it begins.
    const size_t used = g_LastingUsed.load(std::memory_order_relaxed);
    const size_t most = ahead * kLastingMostAheadFactor;
    ahead = g_LastingOutrun.load(std::memory_order_relaxed) ? most : std::clamp(used, ahead, most);
    const size_t target = std::min(used + ahead, kLastingHugeBytes);
    const size_t at = g_LastingPopulated.load(std::memory_order_relaxed);
    if (at >= target) return false;
    // A huge page at a time: each step holds the address space's lock (for reading) only so long.
    const size_t step = std::min(kHugePage - (at & (kHugePage - 1)), kLastingHugeBytes - at);
    if (madvise(range + at, step, MADV_POPULATE_WRITE) != 0) return false;
    g_LastingPopulated.store(at + step, std::memory_order_relaxed);
    return true;
#else
    (void)ahead;
    return false;
#endif
}

void SystemHeap_Free(void* block) {
    if (!block) return;
#if SYSTEM_HEAP_KEEPS
    if (const int32_t s = SlotOf(block); s >= 0) {
        SlotFree(s);
        return;
    }
    if (IsLasting(block)) {
        LastingFree(block);
        return;
    }
    const int c = ClassOfBlock(malloc_usable_size(block));
    if (c >= 0 && c < kClassCount) {
        const auto classBytes = static_cast<int64_t>(BytesOf(c));
        g_Lock.Lock();
        const bool keep = g_KeptBytes + classBytes <= static_cast<int64_t>(kSystemHeapKeptBytes);
        if (keep) {
            *static_cast<void**>(block) = g_Kept[c];
            g_Kept[c] = block;
            g_KeptBytes += classBytes;
        }
        g_Lock.Unlock();
        if (keep) return;
    }
#endif
    free(block);
}

void* SystemHeap_Realloc(void* block, size_t bytes) {
    if (IsLasting(block)) {
        if (bytes <= UsableBytes(block)) return block;
        void* moved = SystemHeap_Alloc(bytes, false);
        return moved ? MoveInto(moved, block, bytes) : nullptr;
    }
    const size_t slotBytes = SlotBytesFor(bytes);
    if (const int32_t s = SlotOf(block); s >= 0) {
        // A block in a slot grows and shrinks where it lies; it leaves for the C heap only when it
        // no longer fits, or when it is so small that a slot is wasted on it.
        if (slotBytes || bytes >= kSlotSmallest / 2) {
            if (bytes <= kSlotBytes) {
                SlotResize(s, slotBytes ? slotBytes : SystemHeap_ClassBytes(bytes));
                return block;
            }
        }
        void* moved = SystemHeap_Alloc(bytes, false);
        return moved ? MoveInto(moved, block, bytes) : nullptr;
    }
    // A C heap block that grows into a slot's sizes moves into one: its growth from there on copies
    // nothing.
    if (slotBytes && bytes > malloc_usable_size(block)) {
        if (void* moved = SlotAlloc(slotBytes, false)) return MoveInto(moved, block, bytes);
    }
    // A growth that finds a kept block of its class moves there: the C heap would take fresh memory
    // from its top for it (pages faulted in again at every array grown from empty) while the kept
    // blocks of earlier arrays, already mapped, wait for a plain allocation.
    if (bytes > malloc_usable_size(block)) {
        if (void* kept = TakeKept(bytes)) return MoveInto(kept, block, bytes);
    }
    // A large block that cannot grow where it lies would be moved to fresh memory by the C heap;
    // the kept blocks serve it better (alloc, copy, release through the lists).
    if (bytes > kReallocInHeap) {
        void* moved = SystemHeap_Alloc(bytes, false);
        if (!moved) return nullptr;
        return MoveInto(moved, block, bytes);
    }
    return realloc(block, SystemHeap_ClassBytes(bytes));
}

size_t SystemHeap_BlockBytes(void* block) {
#if SYSTEM_HEAP_KEEPS
    if (const int32_t s = SlotOf(block); s >= 0) return g_Slots[s].bytes;
    if (IsLasting(block)) return LastingUsableBytes(block);
#endif
    const size_t usable = malloc_usable_size(block);
    const int c = ClassOfBlock(usable);
    return c >= 0 && c < kClassCount ? BytesOf(c) : usable;
}

#if SYSTEM_HEAP_KEEPS
namespace {
int64_t LockedFigure(const int64_t& figure) {
    g_Lock.Lock();
    const int64_t bytes = figure;
    g_Lock.Unlock();
    return bytes;
}
} // namespace
#endif

int64_t SystemHeap_KeptBytes() {
#if SYSTEM_HEAP_KEEPS
    return LockedFigure(g_KeptBytes);
#else
    return 0;
#endif
}

int64_t SystemHeap_RangeBytes() {
#if SYSTEM_HEAP_KEEPS
    return LockedFigure(g_RangeBytes);
#else
    return 0;
#endif
}

void SystemHeap_ReleaseKept() {
#if SYSTEM_HEAP_KEEPS
    for (int c = 0; c < kClassCount; ++c) {
        g_Lock.Lock();
        void* block = g_Kept[c];
        g_Kept[c] = nullptr;
        for (void* b = block; b; b = *static_cast<void**>(b)) g_KeptBytes -= static_cast<int64_t>(BytesOf(c));
        g_Lock.Unlock();
        while (block) {
            void* next = *static_cast<void**>(block);
            free(block);
            block = next;
        }
    }
    for (;;) {
        g_Lock.Lock();
        const int32_t s = g_WarmCount > 0 ? g_Warm[--g_WarmCount] : -1;
        g_Lock.Unlock();
        if (s < 0) break;
        DropPages(s, 0);
        g_Lock.Lock();
        g_Cold[g_ColdCount++] = s;
        g_Lock.Unlock();
    }
#endif
}

void SystemHeap_Configure() {
#if SYSTEM_HEAP_KEEPS
    // Setting either turns off the C heap's own moving thresholds.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    // The heap's top moves in large steps: moving it takes the address space's lock for writing,
    // which waits for the supply thread populating pages under it for reading.
    mallopt(M_TOP_PAD, 64 << 20);
#endif
}
