// The memory manager: size-class pools over chunks, guarded blocks over the C heap, aligned blocks,
// usage figures and the out-of-memory report.
//
// [SECTION] State        constant-initialised, so static initialisers may allocate
// [SECTION] Guarded blocks
// [SECTION] Chunk range table
// [SECTION] Buckets            and the supply of ready chunks
// [SECTION] Allocation, release, reallocation
// [SECTION] Usage figures and reports
// [SECTION] MemoryManagerMutex
#include "base/memory_manager.h"

#include <malloc.h>
#include <sys/mman.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "base/block_copy.h"
#include "base/console.h"
#include "base/error_hook.h"
#include "base/main_thread.h"
#include "base/memory_bucket.h"
#include "base/prefetch.h"
#include "base/system_heap.h"
#include "base/thread.h"
#include "platform/sync.h"

// The sanitizers keep their own heap: its figures come from their allocator interface.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MM_SANITIZER_HEAP 1
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MM_NO_SANITIZE __attribute__((no_sanitize("address")))
#elif defined(__SANITIZE_THREAD__)
#define MM_NO_SANITIZE __attribute__((no_sanitize("thread")))
#else
#define MM_NO_SANITIZE
#endif

namespace {

// ---------------------------------------------------------------------------------------------
// [SECTION] State
// ---------------------------------------------------------------------------------------------

constexpr uint32_t kGuardWord1 = 0xDEADC0DE;
constexpr uint32_t kGuardWord2 = 0xBAADB00B;
constexpr uint32_t kAlignMarker = 0x1234ABCD;
constexpr uint32_t kAlignDistanceBit = 0x80000000u;
constexpr uint8_t kChunkFill = 0x78;

struct GuardedHeader {
    uint64_t reserved0;    // 0
    uint32_t sizeLow;      // low 32 bits of the caller's size
    uint32_t guard1;       // kGuardWord1
    uint32_t guard2;       // kGuardWord2
    uint32_t reserved1[2]; // 0
    uint32_t sizeHigh;     // high 32 bits: the layout's last reserved word, which nothing else reads
};
static_assert(sizeof(GuardedHeader) == 32, "the guarded header is 32 bytes");
static_assert(offsetof(GuardedHeader, guard1) == 12 && offsetof(GuardedHeader, guard2) == 16,
              "guard words at -20 and -16");

constinit MemoryManagerSystemHeap g_SystemHeap = {SystemHeap_Alloc, SystemHeap_Free, SystemHeap_BlockBytes,
                                                  SystemHeap_Realloc};
// Pool-sized requests come from the pools while this is set: once MemoryManager_Init ran, unless
// the pools are bypassed (g_PoolBypass).
constinit std::atomic<bool> g_PoolsEnabled{false};
constinit std::atomic<bool> g_PoolsInitialised{false};
#if defined(__SANITIZE_ADDRESS__)
constinit std::atomic<bool> g_PoolBypass{true};
#else
constinit std::atomic<bool> g_PoolBypass{false};
#endif

// The global lock: guarded-block statistics and IsOwnBlock. Only the bookkeeping runs under it;
// the C heap is thread-safe on its own, so malloc, free and clearing happen outside.
constinit MemoryLock g_GlobalLock;
constinit int64_t g_CurrentBytes = 0;
constinit int64_t g_PeakBytes = 0;
constinit int64_t g_LastPoolFree = 0;
constinit int64_t g_LastValueCellFree = 0;

// Releases of blocks whose addresses hash alike are serialised.
constinit MemoryLock g_AddressLocks[32];

inline MemoryLock& AddressLock(const void* p) {
    const uint32_t a = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
    return g_AddressLocks[(((a >> 8) ^ a) * 7u) % 32u];
}

[[noreturn]] void FatalInternalError(const char* text) {
    fputs(text, stderr);
    fflush(stderr);
    std::abort();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Guarded blocks
// ---------------------------------------------------------------------------------------------

// Reads a word before a pointer that may not be ours (a foreign C heap block, loaded game data):
// outside our blocks those bytes belong to whoever owns them, which a sanitizer would report.
MM_NO_SANITIZE inline uint32_t WordBefore(const void* p, size_t bytesBack) {
    return *reinterpret_cast<const volatile uint32_t*>(static_cast<const char*>(p) - bytesBack);
}

// The header of the guarded block that p is the caller's pointer of, or null.
inline GuardedHeader* HeaderOf(const void* p) {
    if (reinterpret_cast<uintptr_t>(p) % alignof(uint32_t) != 0) return nullptr;
    if (WordBefore(p, 20) != kGuardWord1 || WordBefore(p, 16) != kGuardWord2) return nullptr;
    return reinterpret_cast<GuardedHeader*>(const_cast<char*>(static_cast<const char*>(p)) -
                                            sizeof(GuardedHeader));
}

// The caller's pointer of the block an aligned pointer was cut from (p itself when unmarked).
inline const void* UnderlyingBlock(const void* p) {
    if (reinterpret_cast<uintptr_t>(p) % alignof(uint32_t) != 0) return p;
    const uint32_t distance = WordBefore(p, 4);
    if ((distance & kAlignDistanceBit) == 0 || WordBefore(p, 8) != kAlignMarker) return p;
    return static_cast<const char*>(p) - (distance & ~kAlignDistanceBit);
}

inline uint64_t BlockSize(const GuardedHeader* h) {
    return h->sizeLow | (uint64_t{h->sizeHigh} << 32);
}

void WriteHeader(GuardedHeader* h, uint64_t size) {
    h->reserved0 = 0;
    h->sizeLow = static_cast<uint32_t>(size);
    h->guard1 = kGuardWord1;
    h->guard2 = kGuardWord2;
    h->reserved1[0] = h->reserved1[1] = 0;
    h->sizeHigh = static_cast<uint32_t>(size >> 32);
}

void CountGuardedBytes(int64_t bytes) {
    g_GlobalLock.Lock();
    g_CurrentBytes += bytes;
    if (g_CurrentBytes > g_PeakBytes) g_PeakBytes = g_CurrentBytes;
    g_GlobalLock.Unlock();
}

// The system block (null: none was made) as a guarded block of `size` bytes: its header written
// and its bytes counted.
void* GuardBlock(void* block, uint64_t size) {
    auto* h = static_cast<GuardedHeader*>(block);
    if (!h) return nullptr;
    WriteHeader(h, size);
    CountGuardedBytes(static_cast<int64_t>(size));
    return h + 1;
}

// A guarded block of `size` bytes, or null (no report).
void* GuardedAlloc(uint64_t size, bool clear) {
    if (size > SIZE_MAX - sizeof(GuardedHeader)) return nullptr;
    return GuardBlock(g_SystemHeap.alloc(static_cast<size_t>(size) + sizeof(GuardedHeader), clear), size);
}

// A guarded block for a pool's chunk, or null: from the default heap's lasting range (so that making
// it never changes the address space), or as any block from a heap a test swapped in.
void* GuardedAllocChunk(uint64_t size) {
    if (g_SystemHeap.alloc != SystemHeap_Alloc) return GuardedAlloc(size, false);
    return GuardBlock(SystemHeap_AllocLasting(static_cast<size_t>(size) + sizeof(GuardedHeader), true), size);
}

// A resized guarded block (`old` bytes before) now holds `size`: the growth cleared with clear, the
// header and the figures updated.
void SetResizedSize(GuardedHeader* h, uint64_t old, uint64_t size, bool clear) {
    if (clear && size > old) memset(reinterpret_cast<char*>(h + 1) + old, 0, static_cast<size_t>(size - old));
    h->sizeLow = static_cast<uint32_t>(size);
    h->sizeHigh = static_cast<uint32_t>(size >> 32);
    CountGuardedBytes(static_cast<int64_t>(size) - static_cast<int64_t>(old));
}

// Resizes a guarded block within its C heap block when that has room for `size` bytes and is not
// more than twice what is needed; the growth reads as zero with clear. False: nothing changed.
bool GuardedResizeInPlace(GuardedHeader* h, uint64_t size, bool clear) {
    if (!g_SystemHeap.blockBytes) return false;
    const uint64_t room = g_SystemHeap.blockBytes(h);
    const uint64_t needed = size + sizeof(GuardedHeader);
    if (needed > room || needed < room / 2) return false;
    SetResizedSize(h, BlockSize(h), size, clear);
    return true;
}

// Resizes a guarded block through the C heap's own reallocation (which moves nothing when the block
// can grow where it lies); the growth reads as zero with clear. Null: failed, the block unchanged.
void* GuardedRealloc(GuardedHeader* h, uint64_t size, bool clear) {
    if (size > SIZE_MAX - sizeof(GuardedHeader)) return nullptr;
    const uint64_t old = BlockSize(h);
    auto* moved = static_cast<GuardedHeader*>(
        g_SystemHeap.realloc(h, static_cast<size_t>(size) + sizeof(GuardedHeader)));
    if (!moved) return nullptr;
    SetResizedSize(moved, old, size, clear);
    return moved + 1;
}

// Releases a guarded or aligned block; a pointer with no header goes to the C heap unchanged.
void GuardedFree(void* p) {
    GuardedHeader* h = HeaderOf(UnderlyingBlock(p));
    if (!h) {
        free(p);
        return;
    }
    const int64_t size = static_cast<int64_t>(BlockSize(h));
    g_GlobalLock.Lock();
    g_CurrentBytes -= size;
    g_GlobalLock.Unlock();
    g_SystemHeap.free(h);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Chunk range table
// ---------------------------------------------------------------------------------------------

// One pair per registered chunk, sorted by first address. A pointer p belongs to the chunk with
// first < p <= last. The pairs live on the C heap, not in the manager.
//
// Searches take no lock: the table has a version, odd while a writer (holding the range lock)
// changes it, and a search that saw it odd or changed searches again under the lock. A writer that
// outgrows the array keeps the old one (a search may still be reading it); there are a few dozen at
// most, since the array grows by half each time.
struct ChunkRange {
    uintptr_t first;
    uintptr_t last;
};

constinit MemoryLock g_RangeLock;
constinit std::atomic<uint32_t> g_RangeVersion{0};
constinit std::atomic<ChunkRange*> g_Ranges{nullptr};
constinit std::atomic<uint32_t> g_RangeCount{0};
constinit uint32_t g_RangeCapacity = 0;
constinit ChunkRange* g_RetiredRanges[64] = {};
constinit uint32_t g_RetiredCount = 0;

inline uintptr_t LoadWord(const uintptr_t* word) {
    return __atomic_load_n(word, __ATOMIC_RELAXED);
}
inline void StoreRange(ChunkRange* at, const ChunkRange& range) {
    __atomic_store_n(&at->first, range.first, __ATOMIC_RELAXED);
    __atomic_store_n(&at->last, range.last, __ATOMIC_RELAXED);
}

// Index of the first pair whose first address is not below `address`.
inline uint32_t LowerBound(const ChunkRange* ranges, uint32_t count, uintptr_t address) {
    uint32_t lo = 0, hi = count;
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        if (LoadWord(&ranges[mid].first) < address)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The first address of the chunk holding `address`, or 0.
inline uintptr_t FindChunk(const ChunkRange* ranges, uint32_t count, uintptr_t address) {
    const uint32_t at = LowerBound(ranges, count, address); // pairs before `at` start below it
    if (at > 0 && address <= LoadWord(&ranges[at - 1].last)) return LoadWord(&ranges[at - 1].first);
    return 0;
}

bool RecordChunk(void* chunk, uint64_t bytes) {
    const ChunkRange range = {reinterpret_cast<uintptr_t>(chunk),
                              reinterpret_cast<uintptr_t>(chunk) + bytes - 1};
    MemoryLock& lock = g_RangeLock;
    lock.Lock();
    ChunkRange* ranges = g_Ranges.load(std::memory_order_relaxed);
    const uint32_t count = g_RangeCount.load(std::memory_order_relaxed);
    if (!ranges || count + 1 >= g_RangeCapacity) {
        const uint32_t capacity = ranges ? g_RangeCapacity * 3 / 2 : 16;
        auto* grown = static_cast<ChunkRange*>(malloc(capacity * sizeof(ChunkRange)));
        if (!grown || (ranges && g_RetiredCount == std::size(g_RetiredRanges))) {
            free(grown);
            lock.Unlock();
            return false;
        }
        for (uint32_t i = 0; i < count; ++i) StoreRange(&grown[i], ranges[i]);
        if (ranges) g_RetiredRanges[g_RetiredCount++] = ranges;
        g_Ranges.store(grown, std::memory_order_release);
        ranges = grown;
        g_RangeCapacity = capacity;
    }
    const uint32_t version = g_RangeVersion.load(std::memory_order_relaxed);
    g_RangeVersion.store(version + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    const uint32_t at = LowerBound(ranges, count, range.first);
    for (uint32_t i = count; i > at; --i) StoreRange(&ranges[i], ranges[i - 1]);
    StoreRange(&ranges[at], range);
    g_RangeCount.store(count + 1, std::memory_order_relaxed);
    g_RangeVersion.store(version + 2, std::memory_order_release);
    lock.Unlock();
    return true;
}

// The registered bucket whose chunk holds p, or null.
CBucketBase* OwningBucket(const void* p) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    const uint32_t version = g_RangeVersion.load(std::memory_order_acquire);
    uintptr_t chunk = 0;
    if (!(version & 1)) {
        const ChunkRange* ranges = g_Ranges.load(std::memory_order_acquire);
        const uint32_t count = g_RangeCount.load(std::memory_order_relaxed);
        chunk = ranges ? FindChunk(ranges, count, address) : 0;
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    if ((version & 1) || g_RangeVersion.load(std::memory_order_relaxed) != version) {
        g_RangeLock.Lock();
        const ChunkRange* ranges = g_Ranges.load(std::memory_order_relaxed);
        chunk = ranges ? FindChunk(ranges, g_RangeCount.load(std::memory_order_relaxed), address) : 0;
        g_RangeLock.Unlock();
    }
    return chunk ? reinterpret_cast<CBucketBase* const*>(chunk)[1] : nullptr;
}

void ReportAllocFailure(uint64_t size);

// --- supply of ready chunks ----------------------------------------------------------------------

// C heap bytes of the chunks made ready and not yet linked: in no pool, so in no figure.
constinit std::atomic<int64_t> g_ReadyBytes{0};
// Raised by every request; the supply thread works until it has seen the latest value, and then
// records it as served.
constinit std::atomic<uint32_t> g_SupplyRequests{0};
constinit std::atomic<uint32_t> g_SupplyServed{0};
constinit std::atomic<int64_t> g_ReadyLinked{0}; // ready chunks linked by their pools
// 0 no thread yet, 1 started (or starting), 2 the thread could not be started.
constinit std::atomic<int32_t> g_SupplyState{0};

bool IsSuppliedPool(const CBucketBase* bucket);
// The pools that plain records, their maps and value cells come from: a program that makes them
// makes them by the thousand, so these keep as many chunks ready as they may from their first on.
bool IsBurstPool(const CBucketBase* bucket);
void RequestSupply();

} // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Buckets
// ---------------------------------------------------------------------------------------------

void MemoryLock::LockContended() {
    for (int spins = 0;; ++spins) {
        while (held_.load(std::memory_order_relaxed)) {
            if (spins < 100) {
                Thread_SpinPause();
                ++spins;
            } else {
                std::this_thread::yield();
            }
        }
        if (!held_.exchange(true, std::memory_order_acquire)) return;
    }
}

double CBucketBase::ReadyShare() const {
    const int32_t wanted = readyWanted_.load(std::memory_order_relaxed);
    if (wanted <= 0) return 1.0;
    int32_t ready = 0;
    for (int32_t i = 0; i < wanted; ++i) ready += ready_[i].load(std::memory_order_relaxed) != nullptr;
    return static_cast<double>(ready) / wanted;
}

int32_t CBucketBase::FreeCount() {
    lock_.Lock();
    const int32_t count = freeCount_;
    lock_.Unlock();
    return count;
}

template <uint32_t itemSize, uint32_t chunkSize, bool registered>
bool CBucket<itemSize, chunkSize, registered>::Holds(const void* item) {
    const auto* p = static_cast<const char*>(item);
    for (auto* chunk = static_cast<const char*>(chunks_); chunk;
         chunk = *reinterpret_cast<char* const*>(chunk)) {
        if (p >= chunk + 16 && p < chunk + 16 + chunkSize) return true;
    }
    return false;
}

template <uint32_t itemSize, uint32_t chunkSize, bool registered>
bool CBucket<itemSize, chunkSize, registered>::ValidateFreeList() {
    lock_.Lock();
    for (void* item = freeList_; item; item = *static_cast<void**>(item)) {
        if (!Holds(item))
            FatalInternalError("Memory manager: a free pool item lies outside its pool's chunks\n");
    }
    lock_.Unlock();
    return true;
}

template <uint32_t itemSize, uint32_t chunkSize, bool registered>
bool CBucket<itemSize, chunkSize, registered>::Free(void* item) {
    lock_.Lock();
    if (!registered && !Holds(item)) {
        lock_.Unlock();
        return false;
    }
    *static_cast<void**>(item) = freeList_;
    freeList_ = item;
    ++freeCount_;
    lock_.Unlock();
    return true;
}

namespace {

// Faults in the pages of a chunk (its first word and its last byte are written: the link word and
// the fill will be written over), so that filling it later costs only the stores.
void Prefault(char* chunk, uint64_t bytes) {
    const uintptr_t page = 4096;
    const uintptr_t first = reinterpret_cast<uintptr_t>(chunk);
    const uintptr_t start = (first + page - 1) & ~(page - 1);
    const uintptr_t end = (first + bytes) & ~(page - 1);
    *reinterpret_cast<volatile uint64_t*>(chunk) = 0;
    *reinterpret_cast<volatile char*>(chunk + bytes - 1) = static_cast<char>(kChunkFill);
    // In steps of 16 pages: the system holds the address space's lock while it populates, and a
    // thread that maps or unmaps memory meanwhile waits for it.
    constexpr uintptr_t step = 16 * page;
    uintptr_t at = start;
    while (at < end &&
           madvise(reinterpret_cast<void*>(at), std::min(step, end - at), MADV_POPULATE_WRITE) == 0)
        at += std::min(step, end - at);
    for (; at < end; at += page) *reinterpret_cast<volatile char*>(at) = static_cast<char>(kChunkFill);
}

template <uint32_t itemSize>
constexpr uintptr_t FirstItem(const char* chunk) {
    return (reinterpret_cast<uintptr_t>(chunk) + 16 + itemSize) & ~uintptr_t{itemSize - 1};
}

// Ready chunks a pool keeps at most: about `mib` MiB of them, at least one.
template <uint32_t chunkSize>
constexpr int32_t ReadyLimit(uint32_t mib) {
    return std::clamp<int32_t>(static_cast<int32_t>((mib << 20) / chunkSize), 1, CBucketBase::kReadySlots);
}

} // namespace

// Fills a chunk past its two link words and links its items in ascending address order, the
// lowest to null (the caller links it on).
template <uint32_t itemSize, uint32_t chunkSize, bool registered>
void CBucket<itemSize, chunkSize, registered>::LinkItems(char* chunk) {
    // Every byte past the two link words is overwritten with the fill, so no clearing is needed.
    memset(chunk + 16, kChunkFill, uint64_t{chunkSize} + itemSize);
    const uintptr_t first = FirstItem<itemSize>(chunk);
    void* previous = nullptr;
    for (uint32_t i = 0; i < kItemsPerChunk; ++i) {
        void* item = reinterpret_cast<void*>(first + uintptr_t{i} * itemSize);
        *static_cast<void**>(item) = previous;
        previous = item;
    }
}

template <uint32_t itemSize, uint32_t chunkSize, bool registered>
char* CBucket<itemSize, chunkSize, registered>::MakeChunk() {
    auto* chunk = static_cast<char*>(GuardedAllocChunk(kChunkBytes));
    if (!chunk) return nullptr;
    reinterpret_cast<void**>(chunk)[0] = nullptr;
    reinterpret_cast<void**>(chunk)[1] = registered ? static_cast<CBucketBase*>(this) : nullptr;
    LinkItems(chunk);
    if (registered && !RecordChunk(chunk, kChunkBytes)) {
        GuardedFree(chunk);
        return nullptr;
    }
    return chunk;
}

template <uint32_t itemSize, uint32_t chunkSize, bool registered>
void CBucket<itemSize, chunkSize, registered>::LinkChunk(char* chunk, bool* ask) {
    if (!chunks_ && IsSuppliedPool(this)) { // the first chunk: the next ones are made ready
        readyWanted_.store(IsBurstPool(this) ? ReadyLimit<chunkSize>(4) : 1, std::memory_order_relaxed);
        *ask = true;
    }
    reinterpret_cast<void**>(chunk)[0] = chunks_;
    chunks_ = chunk;
    const uintptr_t first = FirstItem<itemSize>(chunk);
    *reinterpret_cast<void**>(first) = freeList_;
    freeList_ = reinterpret_cast<void*>(first + uintptr_t{kItemsPerChunk - 1} * itemSize);
    freeCount_ += static_cast<int32_t>(kItemsPerChunk);
}

// Runs under the bucket's lock with an empty free list.
template <uint32_t itemSize, uint32_t chunkSize, bool registered>
__attribute__((noinline)) bool CBucket<itemSize, chunkSize, registered>::TakeReadyChunk(bool* ask) {
    const int32_t wanted = readyWanted_.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < wanted; ++i) {
        if (!ready_[i].load(std::memory_order_relaxed)) continue;
        auto* chunk = static_cast<char*>(ready_[i].exchange(nullptr, std::memory_order_acquire));
        if (!chunk) continue;
        auto* h = reinterpret_cast<GuardedHeader*>(chunk) - 1;
        g_ReadyBytes.fetch_sub(static_cast<int64_t>(SystemHeap_BlockBytes(h)), std::memory_order_relaxed);
        // Its range is recorded here rather than by the supply thread: a thread that holds the
        // range table's lock and loses its processor stalls every release until it runs again.
        if (registered && !RecordChunk(chunk, kChunkBytes)) {
            SystemHeap_Free(h);
            return false;
        }
        CountGuardedBytes(static_cast<int64_t>(kChunkBytes));
        reinterpret_cast<void**>(chunk)[0] = chunks_;
        chunks_ = chunk; // filled and linked by the supply thread
        const uintptr_t first = FirstItem<itemSize>(chunk);
        *reinterpret_cast<void**>(first) = freeList_;
        freeList_ = reinterpret_cast<void*>(first + uintptr_t{kItemsPerChunk - 1} * itemSize);
        freeCount_ += static_cast<int32_t>(kItemsPerChunk);
        g_ReadyLinked.fetch_add(1, std::memory_order_relaxed);
        *ask = true; // the slot is to be filled again
        // Most of several ready chunks gone in one burst: the supply thread, refilling one at a
        // time, may not keep up with the next, so the larger amount is kept ready from now on.
        if (wanted >= 4) {
            int32_t left = 0;
            for (int32_t j = 0; j < wanted; ++j) left += ready_[j].load(std::memory_order_relaxed) != nullptr;
            if (left * 4 <= wanted) RaiseReady();
        }
        return true;
    }
    // None ready. A pool that grows past its first chunk grows in bursts (a frame's worth of new
    // objects): from now on it keeps more ready. The pools of plain records, maps and cells, which
    // keep twice that from the start, keep twice as many again once a burst outran them.
    if (chunks_) {
        RaiseReady();
        *ask = true;
    }
    return false;
}

template <uint32_t itemSize, uint32_t chunkSize, bool registered>
void CBucket<itemSize, chunkSize, registered>::RaiseReady() {
    if (IsSuppliedPool(this))
        readyWanted_.store(ReadyLimit<chunkSize>(IsBurstPool(this) ? 8 : 2), std::memory_order_relaxed);
}

template <uint32_t itemSize, uint32_t chunkSize, bool registered>
bool CBucket<itemSize, chunkSize, registered>::SupplyReady(CBucketBase* bucket) {
    auto* self = static_cast<CBucket*>(bucket);
    const int32_t wanted = self->readyWanted_.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < wanted; ++i) {
        if (self->ready_[i].load(std::memory_order_relaxed)) continue; // only this thread fills slots
        // The default heap, whatever a test swapped in: this thread must not read the swappable one.
        auto* h =
            static_cast<GuardedHeader*>(SystemHeap_AllocLasting(kChunkBytes + sizeof(GuardedHeader), false));
        if (!h) return false;
        WriteHeader(h, kChunkBytes);
        auto* chunk = reinterpret_cast<char*>(h + 1);
        reinterpret_cast<void**>(chunk)[0] = nullptr;
        reinterpret_cast<void**>(chunk)[1] = registered ? bucket : nullptr;
        Prefault(chunk, kChunkBytes);
        self->LinkItems(chunk);
        g_ReadyBytes.fetch_add(static_cast<int64_t>(SystemHeap_BlockBytes(h)), std::memory_order_relaxed);
        self->ready_[i].store(chunk, std::memory_order_release);
        return true;
    }
    return false;
}

namespace {

// Items are aligned to their size: a few aligned stores clear one, where memset of a known small
// size becomes the string instruction with its start-up cost.
template <uint32_t itemSize>
inline void ClearItem(void* item) {
#if defined(__SSE2__)
    if constexpr (itemSize >= 16 && itemSize <= 512) {
        const __m128i zero = _mm_setzero_si128();
        auto* p = static_cast<__m128i*>(item);
#pragma GCC unroll 32
        for (uint32_t i = 0; i < itemSize / 16; ++i) _mm_store_si128(p + i, zero);
        return;
    }
#endif
    memset(item, 0, itemSize);
}

} // namespace

// Runs under the bucket's lock with an empty free list, and lets go of the lock.
template <uint32_t itemSize, uint32_t chunkSize, bool registered>
__attribute__((noinline)) void* CBucket<itemSize, chunkSize, registered>::AllocFromNewChunk(bool clear) {
    bool ask = false;
    if (!TakeReadyChunk(&ask)) {
        // Made without the lock: mapping a chunk and filling it faults its pages in, which takes
        // long enough that the other threads allocating from this pool must not wait for it.
        lock_.Unlock();
        char* chunk = MakeChunk();
        lock_.Lock();
        if (chunk) {
            LinkChunk(chunk, &ask);
        } else if (!freeList_) {
            lock_.Unlock(); // the report gathers figures under every bucket's lock
            if (ask) RequestSupply();
            ReportAllocFailure(kChunkBytes);
            return nullptr;
        }
    }
    void* item = freeList_;
    freeList_ = *static_cast<void**>(item);
    --freeCount_;
    lock_.Unlock();
    if (ask) RequestSupply(); // outside the lock: starting the thread allocates
    if (clear) ClearItem<itemSize>(item);
    return item;
}

template <uint32_t itemSize, uint32_t chunkSize, bool registered>
void* CBucket<itemSize, chunkSize, registered>::Alloc(bool clear) {
    lock_.Lock();
    if (!freeList_) [[unlikely]]
        return AllocFromNewChunk(clear);
    void* item = freeList_;
    void* next = *static_cast<void**>(item);
    freeList_ = next;
    --freeCount_;
    lock_.Unlock();
    // The next request reads the next item's link and (cleared) writes the item: fetched now, its
    // miss overlaps the caller's work on this one.
    PrefetchForWrite(next);
    if constexpr (itemSize > 64 && itemSize <= 512) PrefetchForWrite(static_cast<char*>(next) + 64);
    if (clear) ClearItem<itemSize>(item);
    return item;
}

template <uint32_t itemSize, uint32_t chunkSize, bool registered>
int32_t CBucket<itemSize, chunkSize, registered>::TakeChain(int32_t count, void** head, void** tail) {
    void* first = nullptr;
    void* last = nullptr;
    int32_t taken = 0;
    lock_.Lock();
    if (!freeList_) [[unlikely]] {
        first = last = AllocFromNewChunk(false); // lets go of the lock
        if (!first) return 0;
        taken = 1;
        lock_.Lock();
    }
    if (freeList_ && taken < count) {
        void* end = freeList_;
        if (last)
            *static_cast<void**>(last) = end;
        else
            first = end;
        int32_t more = 1;
        for (void* next; more < count - taken && (next = *static_cast<void**>(end)) != nullptr; ++more)
            end = next;
        freeList_ = *static_cast<void**>(end);
        freeCount_ -= more;
        taken += more;
        last = end;
    }
    lock_.Unlock();
    *head = first;
    *tail = last;
    return taken;
}

template class CBucket<16, 1048576, false>;
template class CBucket<32768, 1048576, false>;

namespace {

// The size classes, then the two unregistered pools. All are built before main: lock ready, free
// count 0, both lists empty.
constinit CBucket<8, 131072, true> g_Pool8;
constinit CBucket<16, 262144, true> g_Pool16;
constinit CBucket<32, 262144, true> g_Pool32;
constinit CBucket<64, 524288, true> g_Pool64;
constinit CBucket<128, 524288, true> g_Pool128;
constinit CBucket<256, 1048576, true> g_Pool256;
constinit CBucket<512, 2097152, true> g_Pool512;
constinit CBucket<16384, 262144, true> g_Pool16384;
constinit ValueCellBucket g_ValueCells;
constinit VMStackBucket g_VMStacks;

constinit CBucketBase* const g_RegisteredPools[] = {&g_Pool8,   &g_Pool16,  &g_Pool32,  &g_Pool64,
                                                    &g_Pool128, &g_Pool256, &g_Pool512, &g_Pool16384};

// The pools the supply thread serves: the manager's own, never destroyed.
struct SuppliedPool {
    CBucketBase* bucket;
    bool (*supply)(CBucketBase* bucket);
};
template <class Bucket>
constexpr SuppliedPool Supplied(Bucket& bucket) {
    return {&bucket, &Bucket::SupplyReady};
}
constinit const SuppliedPool g_SuppliedPools[] = {
    Supplied(g_Pool8),      Supplied(g_Pool16),  Supplied(g_Pool32),  Supplied(g_Pool64),
    Supplied(g_Pool128),    Supplied(g_Pool256), Supplied(g_Pool512), Supplied(g_Pool16384),
    Supplied(g_ValueCells), Supplied(g_VMStacks)};

bool IsSuppliedPool(const CBucketBase* bucket) {
    for (const SuppliedPool& pool : g_SuppliedPools) {
        if (pool.bucket == bucket) return true;
    }
    return false;
}

bool IsBurstPool(const CBucketBase* bucket) {
    return bucket == &g_Pool16 || bucket == &g_Pool32 || bucket == &g_Pool128 || bucket == &g_ValueCells;
}

RunnerThread* g_SupplyThread = nullptr;

// Per slot, the block prepared for an expected growth (MemoryManager_PrepareBlock): the size asked
// for (0: none asked since the supply thread last looked), the block made ready, header written and
// pages faulted in, and the size of the last one made ready (a hint: it may have been taken or
// replaced since). Either side takes the ready block by exchanging it for null and frees one it
// cannot use, so neither ever reads a block the other still holds.
constinit std::atomic<uint64_t> g_PrepareWanted[kPreparedBlockSlots] = {};
constinit std::atomic<GuardedHeader*> g_Prepared[kPreparedBlockSlots] = {};
constinit std::atomic<uint64_t> g_PreparedSize[kPreparedBlockSlots] = {};

void DropPrepared(GuardedHeader* h) {
    if (!h) return;
    g_ReadyBytes.fetch_sub(static_cast<int64_t>(SystemHeap_BlockBytes(h)), std::memory_order_relaxed);
    SystemHeap_Free(h);
}

void SupplyPrepared(int32_t slot) {
    const uint64_t size = g_PrepareWanted[slot].exchange(0, std::memory_order_acquire);
    if (size == 0 || size > SIZE_MAX - sizeof(GuardedHeader) - 4096) return;
    const uint64_t bytes = size + sizeof(GuardedHeader);
    auto* h = static_cast<GuardedHeader*>(SystemHeap_Alloc(static_cast<size_t>(bytes), false));
    if (!h) return;
    Prefault(reinterpret_cast<char*>(h), bytes);
    WriteHeader(h, size);
    g_ReadyBytes.fetch_add(static_cast<int64_t>(SystemHeap_BlockBytes(h)), std::memory_order_relaxed);
    g_PreparedSize[slot].store(size, std::memory_order_relaxed);
    DropPrepared(g_Prepared[slot].exchange(h, std::memory_order_acq_rel));
}

// The least of the chunks' pages kept faulted in ahead of the chunks made so far (more as the pools
// take more): a pool that finds no chunk ready makes one at once, and its pages are then there
// already.
constexpr size_t kLastingAhead = size_t{4} << 20;

int SupplyThreadProc(void*) {
    for (;;) {
        const uint32_t seen = g_SupplyRequests.load(std::memory_order_acquire);
        // A chunk at a time, for the pool with the smallest share of its ready amount ready: a pool
        // a burst emptied is refilled before the others fill up further. A growth prepared is wanted
        // once and soon: it goes before each chunk.
        for (;;) {
            for (int32_t slot = 0; slot < kPreparedBlockSlots; ++slot) SupplyPrepared(slot);
            const SuppliedPool* shortest = nullptr;
            double least = 1.0;
            for (const SuppliedPool& pool : g_SuppliedPools) {
                const double share = pool.bucket->ReadyShare();
                if (share < least) {
                    least = share;
                    shortest = &pool;
                }
            }
            // A huge page's worth populated, then a chunk: neither waits long behind the other.
            const bool populated = SystemHeap_PopulateLasting(kLastingAhead);
            const bool supplied = shortest && shortest->supply(shortest->bucket);
            if (!populated && !supplied) break;
        }
        for (int32_t slot = 0; slot < kPreparedBlockSlots; ++slot) SupplyPrepared(slot);
        g_SupplyServed.store(seen, std::memory_order_release);
        g_SupplyRequests.wait(seen, std::memory_order_acquire);
    }
    return 0;
}

// The thread starts with the first request and lives as long as the process.
void RequestSupply() {
    g_SupplyRequests.fetch_add(1, std::memory_order_release);
    int32_t state = g_SupplyState.load(std::memory_order_acquire);
    if (state == 0 && g_SupplyState.compare_exchange_strong(state, 1, std::memory_order_acq_rel)) {
        auto* thread = new RunnerThread();
        if (Thread_Start(thread, SupplyThreadProc, nullptr, "Memory Supply Thread", 1)) {
            g_SupplyThread = thread;
        } else {
            delete thread;
            g_SupplyState.store(2, std::memory_order_release);
        }
        return;
    }
    if (state == 1) g_SupplyRequests.notify_one();
}

constexpr bool IsPoolSize(uint64_t size) {
    return size <= 512 || size == 16384;
}

// A pool item for a non-zero pool size (IsPoolSize); null when its pool could not grow.
inline void* PoolAlloc(uint64_t size, bool clear) {
    if (size > 512) return g_Pool16384.Alloc(clear);
    switch (size <= 8 ? 0 : std::bit_width(size - 1) - 3) {
    case 0:
        return g_Pool8.Alloc(clear);
    case 1:
        return g_Pool16.Alloc(clear);
    case 2:
        return g_Pool32.Alloc(clear);
    case 3:
        return g_Pool64.Alloc(clear);
    case 4:
        return g_Pool128.Alloc(clear);
    case 5:
        return g_Pool256.Alloc(clear);
    default:
        return g_Pool512.Alloc(clear);
    }
}

// Old size of a block being reallocated, and its header when it is a guarded block; fatal for a
// pointer that is neither pool nor guarded.
uint64_t ReallocSourceSize(const void* p, GuardedHeader** header = nullptr) {
    if (CBucketBase* bucket = OwningBucket(p)) return bucket->ItemSize();
    if (GuardedHeader* h = HeaderOf(p)) {
        if (header) *header = h;
        return BlockSize(h);
    }
    g_pDebugConsole->Output("Why are we reallocing a block that we didn't alloc?!\n");
    std::abort();
}

} // namespace

ValueCellBucket& ValueCellPool() {
    return g_ValueCells;
}
VMStackBucket& VMStackPool() {
    return g_VMStacks;
}
MemoryManagerHooks g_MemoryManagerHooks{};

// The runtime's main free list of value cells stands in front of the pool. The main thread takes
// and gives cells on it without a lock, so another thread's figures leave it out.
int64_t ValueCellPool_Bytes() {
    const int64_t listed = g_MemoryManagerHooks.valueCellFreeListCount && IsMainThread()
                               ? g_MemoryManagerHooks.valueCellFreeListCount()
                               : 0;
    return (int64_t{g_ValueCells.FreeCount()} + listed) * g_ValueCells.ItemSize();
}

void MemoryManager_WaitForSupply() {
    const uint32_t requested = g_SupplyRequests.load(std::memory_order_acquire);
    while (g_SupplyState.load(std::memory_order_acquire) == 1 &&
           static_cast<int32_t>(g_SupplyServed.load(std::memory_order_acquire) - requested) < 0) {
        std::this_thread::yield();
    }
}

int64_t MemoryManager_ReadyChunksLinked() {
    return g_ReadyLinked.load(std::memory_order_relaxed);
}

bool MemoryManager_ValidatePools() {
    for (CBucketBase* pool : g_RegisteredPools) pool->ValidateFreeList();
    g_ValueCells.ValidateFreeList();
    g_VMStacks.ValidateFreeList();
    return true;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Allocation, release, reallocation
// ---------------------------------------------------------------------------------------------

void MemoryManager_Init() {
    static const bool configured = (SystemHeap_Configure(), true);
    (void)configured;
    g_PoolsInitialised.store(true, std::memory_order_relaxed);
    g_PoolsEnabled.store(!g_PoolBypass.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

void MemoryManager_SetPoolBypass(bool bypass) {
    g_PoolBypass.store(bypass, std::memory_order_relaxed);
    g_PoolsEnabled.store(g_PoolsInitialised.load(std::memory_order_relaxed) && !bypass,
                         std::memory_order_relaxed);
}

bool MemoryManager_PoolBypass() {
    return g_PoolBypass.load(std::memory_order_relaxed);
}

MemoryManagerSystemHeap MemoryManager_SetSystemHeap(MemoryManagerSystemHeap heap) {
    const MemoryManagerSystemHeap previous = g_SystemHeap;
    g_SystemHeap = heap;
    return previous;
}

void* MemoryManager_Alloc(uint64_t size, const char*, int, bool clear) {
    if (size == 0) return nullptr;
    if (IsPoolSize(size) && g_PoolsEnabled.load(std::memory_order_relaxed)) return PoolAlloc(size, clear);
    void* p = GuardedAlloc(size, clear);
    if (!p) ReportAllocFailure(size);
    return p;
}

void* MemoryManager_AllocAligned(uint64_t size, uint64_t alignment, const char*, int) {
    if (size == 0) return nullptr;
    if (alignment == 0) alignment = 1;
    // The distance to the aligned address must fit the marker's 31 bits.
    if ((alignment & (alignment - 1)) != 0 || alignment > kAlignDistanceBit) return nullptr;
    if (size > UINT64_MAX - (alignment - 1)) return nullptr;
    const uint64_t total = size + alignment - 1;
    // Pool items are aligned to their own size, which is at least `total` >= alignment here.
    void* block = IsPoolSize(total) && g_PoolsEnabled.load(std::memory_order_relaxed)
                      ? PoolAlloc(total, false)
                      : GuardedAlloc(total, false);
    if (!block) return nullptr;
    const uintptr_t base = reinterpret_cast<uintptr_t>(block);
    const uintptr_t aligned = (base + alignment - 1) & ~uintptr_t{alignment - 1};
    if (aligned != base) {
        // Both addresses are multiples of the block's own alignment (at least 8), so the marker
        // words land in the caller's bytes of the block, never in its header.
        auto* words = reinterpret_cast<uint32_t*>(aligned);
        words[-2] = kAlignMarker;
        words[-1] = static_cast<uint32_t>(aligned - base) | kAlignDistanceBit;
    }
    return reinterpret_cast<void*>(aligned);
}

void MemoryManager_FreeBlock(void* p, bool skipAddressLock) {
    if (!p) return;
    MemoryLock* addressLock = skipAddressLock ? nullptr : &AddressLock(p);
    if (addressLock) addressLock->Lock();
    CBucketBase* bucket = OwningBucket(p);
    if (!bucket || !bucket->Free(p)) GuardedFree(p);
    if (addressLock) addressLock->Unlock();
}

void MemoryManager_Free(void* p) {
    MemoryManager_FreeBlock(p, false);
}

bool MemoryManager_IsOwnBlock(const void* p) {
    if (!p || OwningBucket(p)) return false;
    g_GlobalLock.Lock();
    const bool own = HeaderOf(UnderlyingBlock(p)) != nullptr;
    g_GlobalLock.Unlock();
    return own;
}

uint32_t MemoryManager_PoolItemSize(const void* p) {
    if (!p) return 0;
    CBucketBase* bucket = OwningBucket(p);
    return bucket ? bucket->ItemSize() : 0;
}

uint64_t MemoryManager_BlockSize(const void* p) {
    if (!p) return 0;
    if (CBucketBase* bucket = OwningBucket(p)) return bucket->ItemSize();
    const GuardedHeader* h = HeaderOf(p);
    return h ? BlockSize(h) : 0;
}

void* MemoryManager_Realloc(void* p, uint64_t size, const char* file, int line, bool clear) {
    if (!p) return MemoryManager_Alloc(size, file, line, clear);
    GuardedHeader* header = nullptr;
    const uint64_t oldSize = ReallocSourceSize(p, &header);
    if (size == oldSize) return p;
    if (size == 0) {
        MemoryManager_FreeBlock(p, true);
        return nullptr;
    }
    if (header && !(IsPoolSize(size) && g_PoolsEnabled.load(std::memory_order_relaxed))) {
        if (GuardedResizeInPlace(header, size, clear)) return p;
        if (g_SystemHeap.realloc) {
            if (void* moved = GuardedRealloc(header, size, clear)) return moved;
            ReportAllocFailure(size);
            return nullptr;
        }
    }
    auto* fresh = static_cast<char*>(MemoryManager_Alloc(size, file, line, false));
    if (!fresh) return nullptr;
    const uint64_t kept = std::min(oldSize, size);
    if (clear) {
        // Up to the end of a pool item: a later growth within the same item returns it unchanged.
        const uint64_t capacity = ReallocSourceSize(fresh);
        if (capacity > kept) memset(fresh + kept, 0, static_cast<size_t>(capacity - kept));
    }
    BlockCopy(fresh, p, static_cast<size_t>(kept));
    MemoryManager_FreeBlock(p, true);
    return fresh;
}

void MemoryManager_PrepareBlock(int32_t slot, uint64_t size) {
    // Only a block taken out of the slot is read: the supply thread may replace the one in it.
    GuardedHeader* h = g_Prepared[slot].exchange(nullptr, std::memory_order_acq_rel);
    if (h && BlockSize(h) == size) {
        DropPrepared(g_Prepared[slot].exchange(h, std::memory_order_acq_rel));
        return;
    }
    DropPrepared(h);
    g_PrepareWanted[slot].store(size, std::memory_order_release);
    if (size) RequestSupply();
}

uint64_t MemoryManager_PreparedSize(int32_t slot) {
    return g_Prepared[slot].load(std::memory_order_relaxed)
               ? g_PreparedSize[slot].load(std::memory_order_relaxed)
               : 0;
}

void* MemoryManager_ReallocPrepared(int32_t slot, void* p, uint64_t size, bool keep, const char* file,
                                    int line) {
    GuardedHeader* header = nullptr;
    const uint64_t old = p ? ReallocSourceSize(p, &header) : 0;
    GuardedHeader* ready = nullptr;
    // The prepared block came from the default C heap, so only blocks of that heap move into it; a
    // pool item and a first allocation (no block yet) take it too.
    if (!IsPoolSize(size) && g_SystemHeap.alloc == SystemHeap_Alloc &&
        g_Prepared[slot].load(std::memory_order_relaxed) &&
        !(header && GuardedResizeInPlace(header, size, false))) {
        ready = g_Prepared[slot].exchange(nullptr, std::memory_order_acq_rel);
        if (ready && BlockSize(ready) != size) {
            DropPrepared(ready);
            ready = nullptr;
        }
    }
    if (!ready) {
        if (keep) return MemoryManager_Realloc(p, size, file, line, false);
        MemoryManager_Free(p);
        return MemoryManager_Alloc(size, file, line, false);
    }
    g_ReadyBytes.fetch_sub(static_cast<int64_t>(SystemHeap_BlockBytes(ready)), std::memory_order_relaxed);
    if (keep && old) BlockCopy(ready + 1, p, static_cast<size_t>(std::min(old, size)));
    // Counted as the C heap's own reallocation counts a move: by the difference alone (a pool item
    // counts in no guarded bytes: it goes back to its pool).
    CountGuardedBytes(static_cast<int64_t>(size) - static_cast<int64_t>(header ? old : 0));
    if (header)
        g_SystemHeap.free(header);
    else if (p)
        MemoryManager_FreeBlock(p, true);
    return ready + 1;
}

void MemoryManager_ReallocInto(void** place, uint64_t size, const char* file, int line) {
    *place = MemoryManager_Realloc(*place, size, file, line, true);
}

int64_t MemoryManager_CurrentBytes() {
    g_GlobalLock.Lock();
    const int64_t bytes = g_CurrentBytes;
    g_GlobalLock.Unlock();
    return bytes;
}

int64_t MemoryManager_PeakBytes() {
    g_GlobalLock.Lock();
    const int64_t bytes = g_PeakBytes;
    g_GlobalLock.Unlock();
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Usage figures and reports
// ---------------------------------------------------------------------------------------------

namespace {

// Bytes of the C heap in use, by whichever allocator serves malloc in this build.
int64_t HeapBytesInUse() {
#if defined(MM_SANITIZER_HEAP)
    return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd) + SystemHeap_RangeBytes();
#endif
}

void PrintFigures(int64_t total, int64_t free, int64_t peak) {
    const struct {
        const char* format;
        int64_t value;
    } lines[] = {{"Total memory used = %lld (0x%08llx) bytes %.2fMB\n", total},
                 {"Free memory = %lld (0x%08llx) bytes %.2fMB\n", free},
                 {"Peak memory used = %lld (0x%08llx) bytes %.2fMB\n", peak}};
    for (const auto& line : lines) {
        if (line.value == 0) continue;
        const float megabytes = static_cast<float>(line.value) * (1.0f / 1024.0f) * (1.0f / 1024.0f);
        g_pErrorConsole->Output(line.format, static_cast<long long>(line.value),
                                static_cast<unsigned long long>(line.value), static_cast<double>(megabytes));
    }
}

// Runs with no manager lock held: the figures take every bucket's lock and the global lock.
void ReportAllocFailure(uint64_t size) {
    int64_t total = 0, free = 0, peak = 0;
    Debug_GetMemoryUsage(&total, &free, &peak);
    PrintFigures(total, free, peak);
    char message[1024];
    snprintf(message, sizeof message, "Memory allocation failed: Attempting to allocate %llu bytes\n",
             static_cast<unsigned long long>(size));
    Base_ReportError("%s", message);
}

} // namespace

void Debug_GetMemoryUsage(int64_t* total, int64_t* free, int64_t* peak) {
    const int64_t heap = HeapBytesInUse() - g_ReadyBytes.load(std::memory_order_relaxed);
    int64_t poolFree = int64_t{g_VMStacks.FreeCount()} * g_VMStacks.ItemSize() + SystemHeap_KeptBytes();
    for (CBucketBase* pool : g_RegisteredPools) poolFree += int64_t{pool->FreeCount()} * pool->ItemSize();
    if (g_MemoryManagerHooks.keptPoolItemBytes && IsMainThread())
        poolFree += g_MemoryManagerHooks.keptPoolItemBytes();
    const int64_t cellFree = ValueCellPool_Bytes();
    const int64_t used = std::max<int64_t>(heap - poolFree - cellFree, 0);

    g_GlobalLock.Lock();
    if (used > g_PeakBytes) g_PeakBytes = used;
    const int64_t peakBytes = g_PeakBytes;
    g_LastPoolFree = poolFree;
    g_LastValueCellFree = cellFree;
    g_GlobalLock.Unlock();

    if (total) *total = used;
    if (free) *free = poolFree + cellFree;
    if (peak) *peak = peakBytes;
}

void MemoryManager_LastFreeAmounts(int64_t* poolFree, int64_t* valueCellFree) {
    g_GlobalLock.Lock();
    if (poolFree) *poolFree = g_LastPoolFree;
    if (valueCellFree) *valueCellFree = g_LastValueCellFree;
    g_GlobalLock.Unlock();
}

bool MemoryManager_ReportStats(MemoryStatsCallback callback, void* context, bool quiet) {
    int64_t total = 0, free = 0, peak = 0;
    Debug_GetMemoryUsage(&total, &free, &peak);
    bool result = false;
    if (callback) {
        if (total) result = callback(context, "totalUsed", total);
        if (free) result = callback(context, "free", free);
        if (peak) result = callback(context, "peakUsage", peak);
    }
    if (!quiet) PrintFigures(total, free, peak);
    return result;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] MemoryManagerMutex
// ---------------------------------------------------------------------------------------------

namespace {

// Made on first use and never destroyed: strings may be released by static destructors.
Mutex& ManagerMutex() {
    alignas(Mutex) static unsigned char storage[sizeof(Mutex)];
    static Mutex* const mutex = new (storage) Mutex("MemoryManagerMutex");
    return *mutex;
}

} // namespace

void MemoryManager_InitMutex() {
    ManagerMutex();
}
void MemoryManager_Lock() {
    ManagerMutex().Lock();
}
void MemoryManager_Unlock() {
    ManagerMutex().Unlock();
}
