#include "base/system_heap.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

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

void* MoveInto(void* moved, void* block, size_t bytes) {
    const size_t keep = std::min(malloc_usable_size(block), bytes);
    memcpy(moved, block, keep);
    SystemHeap_Free(block);
    return moved;
}

} // namespace

size_t SystemHeap_ClassBytes(size_t bytes) {
    return Rounded(bytes) ? BytesOf(ClassOf(bytes)) : bytes;
}

void* SystemHeap_Alloc(size_t bytes, bool clear) {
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

void SystemHeap_Free(void* block) {
    if (!block) return;
#if SYSTEM_HEAP_KEEPS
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
    const size_t usable = malloc_usable_size(block);
    const int c = ClassOfBlock(usable);
    return c >= 0 && c < kClassCount ? BytesOf(c) : usable;
}

int64_t SystemHeap_KeptBytes() {
#if SYSTEM_HEAP_KEEPS
    g_Lock.Lock();
    const int64_t bytes = g_KeptBytes;
    g_Lock.Unlock();
    return bytes;
#else
    return 0;
#endif
}

void SystemHeap_Configure() {
#if SYSTEM_HEAP_KEEPS
    // Setting either turns off the C heap's own moving thresholds.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}
