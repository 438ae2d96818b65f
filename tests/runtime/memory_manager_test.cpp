#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/console.h"
#include "base/memory_bucket.h"
#include "base/memory_manager.h"
#include "base/system_heap.h"
#include "runtime/error_report.h"
#include "runtime/variable_map.h"

namespace {

using ::testing::HasSubstr;

// The pools are on in every test here, as in the runner after Runner_Init (the sanitizer build's
// bypass is off while they run).
class MemoryManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager_Init();
        bypass_ = MemoryManager_PoolBypass();
        MemoryManager_SetPoolBypass(false);
    }
    void TearDown() override { MemoryManager_SetPoolBypass(bypass_); }

private:
    bool bypass_ = false;
};

unsigned char* Alloc(uint64_t size, bool clear = true) {
    return static_cast<unsigned char*>(MemoryManager_Alloc(size, __FILE__, __LINE__, clear));
}
unsigned char* Realloc(void* p, uint64_t size, bool clear = true) {
    return static_cast<unsigned char*>(MemoryManager_Realloc(p, size, __FILE__, __LINE__, clear));
}
bool AllZero(const unsigned char* p, uint64_t n) {
    return std::all_of(p, p + n, [](unsigned char b) { return b == 0; });
}
unsigned char Pattern(uint64_t i) {
    return static_cast<unsigned char>(i * 7 + 1);
}
void FillPattern(unsigned char* p, uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) p[i] = Pattern(i);
}
bool HasPattern(const unsigned char* p, uint64_t n) {
    for (uint64_t i = 0; i < n; ++i)
        if (p[i] != Pattern(i)) return false;
    return true;
}

// Collects every console line printed while it lives.
struct ConsoleCapture {
    static inline std::string* sink = nullptr;
    std::string text;
    ConsoleCapture() {
        sink = &text;
        Console_SetOutputHook([](const char* line) { *sink += line; });
    }
    ~ConsoleCapture() {
        Console_SetOutputHook(nullptr);
        sink = nullptr;
    }
};

// Stands in for the C heap beneath guarded blocks: a request of exactly `bytes` gets `block` (null
// refuses it); every other request, and every other release, goes to the real heap.
struct ScriptedHeap {
    static inline size_t bytes = 0;
    static inline void* block = nullptr;
    MemoryManagerSystemHeap previous;

    ScriptedHeap(size_t requestBytes, void* answer) {
        bytes = requestBytes;
        block = answer;
        previous = MemoryManager_SetSystemHeap({Alloc, Free});
    }
    ~ScriptedHeap() {
        MemoryManager_SetSystemHeap(previous);
        bytes = 0;
        block = nullptr;
    }
    static void* Alloc(size_t n, bool clear) {
        if (n == bytes) return block;
        return clear ? calloc(1, n) : malloc(n);
    }
    static void Free(void* p) {
        if (!block || p != block) free(p);
    }
};

TEST_F(MemoryManagerTest, RequestSizeChoosesPoolOrGuardedBlock) {
    struct Case {
        uint64_t request;
        uint32_t itemSize; // 0: a guarded block
    };
    const Case cases[] = {{1, 8},     {8, 8},   {9, 16},    {17, 32},       {100, 128}, {256, 256},
                          {512, 512}, {513, 0}, {16383, 0}, {16384, 16384}, {16385, 0}, {100000, 0}};
    EXPECT_EQ(Alloc(0), nullptr);
    for (const Case& c : cases) {
        // Twice: the second request gets the item the first dirtied, which must read as zero again.
        for (int round = 0; round < 2; ++round) {
            unsigned char* p = Alloc(c.request);
            ASSERT_NE(p, nullptr) << c.request;
            EXPECT_EQ(MemoryManager_PoolItemSize(p), c.itemSize) << c.request;
            EXPECT_EQ(MemoryManager_IsOwnBlock(p), c.itemSize == 0) << c.request;
            if (c.itemSize) {
                EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.itemSize, 0u) << c.request;
            }
            EXPECT_TRUE(AllZero(p, c.request)) << c.request << " round " << round;
            memset(p, 0xAB, c.request);
            MemoryManager_Free(p);
        }
    }
    EXPECT_FALSE(MemoryManager_IsOwnBlock(nullptr));
    MemoryManager_Free(nullptr);
}

// Bypassed, pool-sized requests are guarded blocks: reallocated, grown and freed as such, and the
// pools take over again when the bypass ends, whatever either side allocated before.
TEST_F(MemoryManagerTest, BypassedPoolsGiveGuardedBlocks) {
    unsigned char* pooled = Alloc(48);
    MemoryManager_SetPoolBypass(true);
    unsigned char* guarded = Alloc(48);
    EXPECT_EQ(MemoryManager_PoolItemSize(guarded), 0u);
    EXPECT_TRUE(MemoryManager_IsOwnBlock(guarded));
    EXPECT_EQ(MemoryManager_BlockSize(guarded), 48u);
    FillPattern(guarded, 48);
    guarded = Realloc(guarded, 100);
    EXPECT_TRUE(HasPattern(guarded, 48));
    EXPECT_TRUE(AllZero(guarded + 48, 52));
    EXPECT_EQ(MemoryManager_BlockSize(guarded), 100u);
    MemoryManager_Free(pooled);
    MemoryManager_SetPoolBypass(false);
    unsigned char* again = Alloc(48);
    EXPECT_EQ(MemoryManager_PoolItemSize(again), 64u);
    MemoryManager_Free(guarded);
    MemoryManager_Free(again);
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build bypasses the pools from the start, so a write into a released block of pool
// size is reported instead of landing in the item's next owner.
TEST(MemoryManagerSanitizer, AWriteAfterReleaseOfAPoolSizedBlockIsReported) {
    MemoryManager_Init();
    EXPECT_TRUE(MemoryManager_PoolBypass());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto* block = static_cast<volatile int32_t*>(MemMgr_Alloc(48));
            MemMgr_Free(const_cast<int32_t*>(block));
            block[6] -= 1;
        },
        "heap-use-after-free");
}
#endif

TEST_F(MemoryManagerTest, ReallocKeepsOrMovesAndCopiesTheSmallerSize) {
    enum Pointer { kMoves, kKeeps, kEither };
    struct Case {
        uint64_t from, to;
        Pointer pointer;
        uint32_t toItemSize; // 0: a guarded block
    };
    // A pool item's old size is its item size: 10 bytes live in 16, so 16 keeps the pointer. A
    // guarded block grows where it lies when the C heap can extend it, else moves.
    const Case cases[] = {{10, 12, kMoves, 16},     {10, 16, kKeeps, 16},      {10, 100, kMoves, 128},
                          {600, 700, kEither, 0},   {600, 600, kKeeps, 0},     {600, 100, kMoves, 128},
                          {600, 20000, kEither, 0}, {16384, 16385, kMoves, 0}, {700, 16384, kMoves, 16384},
                          {600, 605, kKeeps, 0},    {20000, 19000, kKeeps, 0}};
    for (const Case& c : cases) {
        unsigned char* p = Alloc(c.from);
        const uint64_t oldSize = MemoryManager_PoolItemSize(p) ? MemoryManager_PoolItemSize(p) : c.from;
        FillPattern(p, oldSize);
        unsigned char* q = Realloc(p, c.to);
        ASSERT_NE(q, nullptr);
        if (c.pointer != kEither) {
            EXPECT_EQ(q == p, c.pointer == kKeeps) << c.from << " -> " << c.to;
        }
        EXPECT_EQ(MemoryManager_BlockSize(q), c.toItemSize ? c.toItemSize : c.to) << c.from << " -> " << c.to;
        EXPECT_EQ(MemoryManager_PoolItemSize(q), c.toItemSize) << c.from << " -> " << c.to;
        EXPECT_TRUE(HasPattern(q, std::min(oldSize, c.to))) << c.from << " -> " << c.to;
        if (c.to > oldSize) {
            EXPECT_TRUE(AllZero(q + oldSize, c.to - oldSize)) << c.from << " -> " << c.to;
        }
        MemoryManager_Free(q);
    }

    // To 0: freed (the pool hands the same item out next) and null.
    unsigned char* p = Alloc(10);
    EXPECT_EQ(Realloc(p, 0), nullptr);
    unsigned char* again = Alloc(16);
    EXPECT_EQ(again, p);
    MemoryManager_Free(again);

    // From null: a plain allocation; ReallocInto stores the result back.
    void* place = nullptr;
    MemoryManager_ReallocInto(&place, 40, __FILE__, __LINE__);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(MemoryManager_PoolItemSize(place), 64u);
    MemoryManager_ReallocInto(&place, 0, __FILE__, __LINE__);
    EXPECT_EQ(place, nullptr);
}

TEST_F(MemoryManagerTest, GuardedBlocksCountTowardCurrentAndPeak) {
    const int64_t before = MemoryManager_CurrentBytes();
    for (uint64_t size : {513u, 16383u, 16385u, 100000u}) {
        const int64_t n = static_cast<int64_t>(size);
        unsigned char* p = Alloc(size);
        EXPECT_EQ(MemoryManager_CurrentBytes(), before + n) << size;
        EXPECT_GE(MemoryManager_PeakBytes(), before + n) << size;
        p = Realloc(p, size * 2);
        EXPECT_EQ(MemoryManager_CurrentBytes(), before + 2 * n) << size;
        EXPECT_GE(MemoryManager_PeakBytes(), before + 2 * n) << size;
        MemoryManager_Free(p);
        EXPECT_EQ(MemoryManager_CurrentBytes(), before) << size;
    }
}

TEST_F(MemoryManagerTest, AlignedBlocks) {
    // Pool items are aligned to their size: 100 + 15 bytes come from the 128-byte pool unmoved.
    void* pooled = MemoryManager_AllocAligned(100, 16, __FILE__, __LINE__);
    ASSERT_NE(pooled, nullptr);
    EXPECT_EQ(MemoryManager_PoolItemSize(pooled), 128u);
    EXPECT_FALSE(MemoryManager_IsOwnBlock(pooled));
    MemoryManager_Free(pooled);
    EXPECT_EQ(MemoryManager_AllocAligned(0, 16, __FILE__, __LINE__), nullptr);

    // A guarded block whose caller bytes start 16 past a 64-byte boundary moves by 48.
    alignas(64) static unsigned char arena[2048];
    {
        ScriptedHeap heap(1000 + 63 + 32, arena + 48);
        const int64_t before = MemoryManager_CurrentBytes();
        auto* p = static_cast<unsigned char*>(MemoryManager_AllocAligned(1000, 64, __FILE__, __LINE__));
        ASSERT_EQ(p, arena + 128);
        uint32_t words[2];
        memcpy(words, p - 8, sizeof words);
        EXPECT_EQ(words[0], 0x1234ABCDu);
        EXPECT_EQ(words[1], 0x80000000u | 48u);
        EXPECT_TRUE(MemoryManager_IsOwnBlock(p));
        EXPECT_EQ(MemoryManager_PoolItemSize(p), 0u);
        EXPECT_EQ(MemoryManager_CurrentBytes(), before + 1063);
        MemoryManager_Free(p);
        EXPECT_EQ(MemoryManager_CurrentBytes(), before);
    }

    // From the real heap, whether or not the address moved.
    for (uint64_t alignment : {32u, 256u, 4096u}) {
        void* p = MemoryManager_AllocAligned(5000, alignment, __FILE__, __LINE__);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
        EXPECT_TRUE(MemoryManager_IsOwnBlock(p));
        memset(p, 0xCC, 5000);
        MemoryManager_Free(p);
    }
}

// A block of 4 GiB + 16 bytes: its header's low size word reads 16. The stand-in heap gives a small
// block for the request, of which only the first bytes are touched.
TEST_F(MemoryManagerTest, BlocksOf4GiBAndMoreKeepTheirWholeSize) {
    constexpr uint64_t kHuge = (uint64_t{1} << 32) + 16;
    alignas(16) static unsigned char arena[256];
    for (uint64_t to : {16u, 32u}) {
        MemoryManager_Free(Alloc(to)); // the pool's first chunk would count toward the bytes
        ScriptedHeap heap(kHuge + 32, arena);
        const int64_t before = MemoryManager_CurrentBytes();
        unsigned char* p = Alloc(kHuge, false);
        ASSERT_EQ(p, arena + 32);
        EXPECT_EQ(MemoryManager_CurrentBytes(), before + static_cast<int64_t>(kHuge));
        EXPECT_TRUE(MemoryManager_IsOwnBlock(p));
        FillPattern(p, 64);

        unsigned char* q = Realloc(p, to);
        EXPECT_NE(q, p) << to;
        EXPECT_TRUE(HasPattern(q, to)) << to;
        EXPECT_EQ(MemoryManager_CurrentBytes(), before) << to;
        MemoryManager_Free(q);
    }
}

TEST_F(MemoryManagerTest, FailedRequestReportsFiguresThenRuntimeError) {
    ScriptedHeap heap(777777 + 32, nullptr);
    {
        ConsoleCapture capture;
        try {
            Alloc(777777);
            ADD_FAILURE() << "no runtime error";
        } catch (const RuntimeErrorException& e) {
            EXPECT_EQ(e.message(), "Memory allocation failed: Attempting to allocate 777777 bytes\n");
        }
        EXPECT_THAT(capture.text, HasSubstr("Total memory used = "));
        EXPECT_THAT(capture.text, HasSubstr("Peak memory used = "));
    }

    // When the reporter returns, the caller gets null; a failed realloc keeps the old block.
    g_ErrorsSuppressed = true;
    g_ErrorOccurred = false;
    EXPECT_EQ(Alloc(777777), nullptr);
    EXPECT_TRUE(g_ErrorOccurred);
    unsigned char* p = Alloc(600);
    FillPattern(p, 600);
    EXPECT_EQ(Realloc(p, 777777), nullptr);
    EXPECT_TRUE(HasPattern(p, 600));
    EXPECT_TRUE(MemoryManager_IsOwnBlock(p));
    MemoryManager_Free(p);
    g_ErrorsSuppressed = false;
    g_ErrorOccurred = false;
}

TEST_F(MemoryManagerTest, ForeignHeapBlocks) {
    // Freed through to the C heap (the leak checker of the sanitizer build would see one that is not).
    void* p = calloc(1, 48);
    EXPECT_FALSE(MemoryManager_IsOwnBlock(p));
    EXPECT_EQ(MemoryManager_PoolItemSize(p), 0u);
    MemoryManager_Free(p);

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Console_SetOutputHook([](const char* text) { fputs(text, stderr); });
            MemoryManager_Realloc(calloc(1, 48), 64, __FILE__, __LINE__, true);
        },
        "Why are we reallocing a block that we didn't alloc\\?!");
}

TEST_F(MemoryManagerTest, ReportStatsCallbackAndQuiet) {
    struct Seen {
        std::vector<std::pair<std::string, int64_t>> figures;
        const char* trueFor;
    };
    const MemoryStatsCallback record = [](void* context, const char* name, int64_t value) {
        auto* seen = static_cast<Seen*>(context);
        seen->figures.emplace_back(name, value);
        return strcmp(name, seen->trueFor) == 0;
    };
    for (const char* trueFor : {"peakUsage", "totalUsed", "free"}) {
        ConsoleCapture capture;
        Seen seen{{}, trueFor};
        int64_t total = 0, free = 0, peak = 0;
        Debug_GetMemoryUsage(&total, &free, &peak);
        const bool result = MemoryManager_ReportStats(record, &seen, true);
        EXPECT_EQ(capture.text, "");
        // Only the non-zero figures come, in this order; the last call's answer is the result.
        std::vector<std::string> expected;
        if (total) expected.push_back("totalUsed");
        if (free) expected.push_back("free");
        if (peak) expected.push_back("peakUsage");
        ASSERT_EQ(seen.figures.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(seen.figures[i].first, expected[i]);
            EXPECT_GT(seen.figures[i].second, 0) << expected[i];
        }
        EXPECT_EQ(result, !expected.empty() && expected.back() == trueFor);
        EXPECT_GE(peak, total);
    }

    MemoryManager_Free(Alloc(8)); // a pool in use: every figure is non-zero
    ConsoleCapture capture;
    EXPECT_FALSE(MemoryManager_ReportStats(nullptr, nullptr, false));
    EXPECT_THAT(capture.text,
                ::testing::MatchesRegex(
                    "Total memory used = [0-9]+ \\(0x[0-9a-f]{8,}\\) bytes [0-9]+\\.[0-9][0-9]MB\n"
                    "Free memory = [0-9]+ \\(0x[0-9a-f]{8,}\\) bytes [0-9]+\\.[0-9][0-9]MB\n"
                    "Peak memory used = [0-9]+ \\(0x[0-9a-f]{8,}\\) bytes [0-9]+\\.[0-9][0-9]MB\n"));
    long long decimal = 0;
    unsigned long long hex = 0;
    double megabytes = 0;
    ASSERT_EQ(sscanf(capture.text.c_str(), "Total memory used = %lld (0x%llx) bytes %lfMB", &decimal, &hex,
                     &megabytes),
              3);
    EXPECT_EQ(static_cast<unsigned long long>(decimal), hex);
    EXPECT_NEAR(megabytes, static_cast<double>(decimal) / (1024.0 * 1024.0), 0.006);
}

// A released guarded block stays with the C heap's free lists and serves the next request of its
// size class (the same block, so its pages stay mapped); the kept bytes count as free, not used.
TEST_F(MemoryManagerTest, ReleasedBlocksAreKeptForTheirSizeClass) {
    EXPECT_EQ(SystemHeap_ClassBytes(600), 640u);
    EXPECT_EQ(SystemHeap_ClassBytes(1025), 1280u);
    EXPECT_EQ(SystemHeap_ClassBytes(300), 300u); // unrounded below the guarded sizes
    unsigned char* p = Alloc(100000);
    memset(p, 0xAB, 100000);
    const int64_t keptBefore = SystemHeap_KeptBytes();
    int64_t freeBefore = 0;
    Debug_GetMemoryUsage(nullptr, &freeBefore, nullptr);
    MemoryManager_Free(p);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    EXPECT_EQ(SystemHeap_KeptBytes(), 0); // the sanitizers' heap sees every release
#else
    const int64_t kept = SystemHeap_KeptBytes() - keptBefore;
    EXPECT_EQ(kept, static_cast<int64_t>(SystemHeap_ClassBytes(100000 + 32)));
    int64_t freeAfter = 0;
    Debug_GetMemoryUsage(nullptr, &freeAfter, nullptr);
    EXPECT_EQ(freeAfter - freeBefore, kept);
    unsigned char* again = Alloc(99000); // same class, cleared
    EXPECT_EQ(again, p);
    EXPECT_TRUE(AllZero(again, 99000));
    EXPECT_EQ(SystemHeap_KeptBytes(), keptBefore);
    MemoryManager_Free(again);
#endif
    (void)keptBefore;
    (void)freeBefore;
}

// A growth past its block's class moves into a kept block of the new class (already mapped) rather
// than fresh heap memory; what the block held comes along and the growth reads as zero.
TEST_F(MemoryManagerTest, GrowthTakesAKeptBlockOfItsClass) {
    unsigned char* released = Alloc(100000);
    MemoryManager_Free(released);
    unsigned char* p = Alloc(40000);
    for (int i = 0; i < 40000; ++i) p[i] = static_cast<unsigned char>(i * 7);
    unsigned char* grown = Realloc(p, 99000); // the released block's class
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_EQ(grown, released);
#endif
    bool same = true;
    for (int i = 0; i < 40000; ++i) same = same && grown[i] == static_cast<unsigned char>(i * 7);
    EXPECT_TRUE(same);
    EXPECT_TRUE(AllZero(grown + 40000, 99000 - 40000));
    MemoryManager_Free(grown);
}

// A block of 1 MiB and more lies in a slot of its own: it grows and shrinks where it lies, and
// once released its pages count as free (not used) until the next large block takes the slot. A
// block past a slot's size leaves for the C heap, its bytes coming along.
TEST_F(MemoryManagerTest, LargeBlocksGrowWhereTheyLie) {
    constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        true;
#else
        false;
#endif
    // What earlier tests left kept could bring the bound near, and a release past it keeps nothing;
    // and chunks the supply thread is making for an earlier test's pools would move the figures.
    SystemHeap_ReleaseKept();
    MemoryManager_WaitForSupply();
    unsigned char* p = Alloc(1500000);
    FillPattern(p, 1500000);
    int64_t usedBefore = 0, usedAfter = 0;
    Debug_GetMemoryUsage(&usedBefore, nullptr, nullptr);
    unsigned char* grown = Realloc(p, 8 << 20);
    Debug_GetMemoryUsage(&usedAfter, nullptr, nullptr);
    if (!kSanitized) {
        EXPECT_EQ(grown, p);
        EXPECT_EQ(usedAfter - usedBefore, static_cast<int64_t>(SystemHeap_ClassBytes((8 << 20) + 32) -
                                                               SystemHeap_ClassBytes(1500000 + 32)));
    }
    EXPECT_TRUE(HasPattern(grown, 1500000));
    EXPECT_TRUE(AllZero(grown + 1500000, (8 << 20) - 1500000));
    unsigned char* shrunk = Realloc(grown, 700000);
    if (!kSanitized) {
        EXPECT_EQ(shrunk, p);
    }
    EXPECT_TRUE(HasPattern(shrunk, 700000));

    int64_t totalBefore = 0, freeBefore = 0, totalAfter = 0, freeAfter = 0;
    Debug_GetMemoryUsage(&totalBefore, &freeBefore, nullptr);
    MemoryManager_Free(shrunk);
    Debug_GetMemoryUsage(&totalAfter, &freeAfter, nullptr);
    if (!kSanitized) {
        const auto bytes = static_cast<int64_t>(SystemHeap_ClassBytes(700000 + 32));
        EXPECT_EQ(totalBefore - totalAfter, bytes);
        EXPECT_EQ(freeAfter - freeBefore, bytes);
    }

    unsigned char* again = Alloc(2000000, false); // the slot this thread released last, pages and all
    if (!kSanitized) {
        EXPECT_EQ(again, p);
    }
    FillPattern(again, 2000000);
    unsigned char* moved = Realloc(again, uint64_t{300} << 20, false);
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(HasPattern(moved, 2000000));
    EXPECT_EQ(MemoryManager_BlockSize(moved), uint64_t{300} << 20);
    MemoryManager_Free(moved);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Whether every page of [block, block + bytes) is resident; `resident` is mincore's scratch, sized here
// (made by the caller, so that a test can make it before it measures anything).
bool AllResident(const void* block, size_t bytes, std::vector<unsigned char>* resident) {
    const uintptr_t page = 4096;
    const uintptr_t start = reinterpret_cast<uintptr_t>(block) & ~(page - 1);
    resident->resize((reinterpret_cast<uintptr_t>(block) + bytes - start + page - 1) / page);
    return mincore(reinterpret_cast<void*>(start), resident->size() * page, resident->data()) == 0 &&
           std::all_of(resident->begin(), resident->end(), [](unsigned char r) { return (r & 1) != 0; });
}
#endif

// Lasting blocks (pool chunks) lie one after the other in a range of their own, counted in the
// range's bytes from their taking to their release; pages populated ahead of them are resident
// before the block is first written, and a growth keeps what the block held.
TEST_F(MemoryManagerTest, LastingBlocksComeOneAfterTheOtherWithTheirPagesFaultedIn) {
    // Made first: in a fresh process it is the pools' first item, whose chunk has the supply
    // thread make more.
    std::vector<unsigned char> resident(300000 / 4096 + 2);
    MemoryManager_WaitForSupply(); // no chunk is being made meanwhile
    while (SystemHeap_PopulateLasting(size_t{8} << 20)) {
    }
    const int64_t before = SystemHeap_RangeBytes();
    auto* first = static_cast<unsigned char*>(SystemHeap_AllocLasting(300000, true));
    auto* second = static_cast<unsigned char*>(SystemHeap_AllocLasting(5000, true));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_GE(SystemHeap_BlockBytes(first), 300000u);
    EXPECT_GE(SystemHeap_BlockBytes(second), 5000u);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_GE(second, first + SystemHeap_BlockBytes(first));
    EXPECT_EQ(SystemHeap_RangeBytes() - before,
              static_cast<int64_t>(SystemHeap_BlockBytes(first) + SystemHeap_BlockBytes(second)));
    EXPECT_TRUE(AllResident(first, 300000, &resident));
#endif
    FillPattern(first, 300000);
    auto* grown = static_cast<unsigned char*>(SystemHeap_Realloc(first, 600000));
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(HasPattern(grown, 300000));
    SystemHeap_Free(grown);
    SystemHeap_Free(second);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_EQ(SystemHeap_RangeBytes(), before);
#endif
    (void)before;
}

// A thread that must not wait goes on taking lasting blocks past the pages populated ahead (the
// supply thread idle meanwhile): those blocks come from small pages, and are resident before they
// are first written all the same.
TEST_F(MemoryManagerTest, LastingBlocksPastThePopulatedPagesAreResidentToo) {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    MemoryManager_WaitForSupply();
    constexpr size_t kBlock = size_t{1} << 20;
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 96; ++i) { // more than the most ever populated ahead (64 MiB, in these tests)
        auto* block = static_cast<unsigned char*>(SystemHeap_AllocLasting(kBlock, true));
        ASSERT_NE(block, nullptr);
        blocks.push_back(block);
    }
    std::vector<unsigned char> resident;
    for (unsigned char* block : blocks)
        EXPECT_TRUE(AllResident(block, kBlock, &resident)) << "block " << (block - blocks[0]);
    for (unsigned char* block : blocks) SystemHeap_Free(block);
#endif
}

TEST_F(MemoryManagerTest, FreeFigureCountsFreeValueCells) {
    void* warm = ValueCellPool().Alloc(true); // the pool's first chunk
    const int64_t cellBytes = ValueCellPool_Bytes();
    int64_t freeBefore = 0, freeAfter = 0, cellFree = 0;
    Debug_GetMemoryUsage(nullptr, &freeBefore, nullptr);
    void* cell = ValueCellPool().Alloc(true);
    EXPECT_EQ(ValueCellPool_Bytes(), cellBytes - 16);
    Debug_GetMemoryUsage(nullptr, &freeAfter, nullptr);
    EXPECT_EQ(freeAfter, freeBefore - 16);
    MemoryManager_LastFreeAmounts(nullptr, &cellFree);
    EXPECT_EQ(cellFree, cellBytes - 16);
    EXPECT_TRUE(ValueCellPool().Free(cell));
    EXPECT_TRUE(ValueCellPool().Free(warm));
    EXPECT_EQ(ValueCellPool_Bytes(), cellBytes + 16);
}

// Fresh buckets stay reachable for the life of the process, as their chunks are never returned.
template <class Bucket>
Bucket& FreshBucket() {
    static auto* keep = new std::vector<void*>;
    auto* bucket = new Bucket;
    keep->push_back(bucket);
    return *bucket;
}

template <class Bucket>
void ExpectFreshChunkOrder(uint32_t itemSize, int32_t itemsPerChunk) {
    Bucket& bucket = FreshBucket<Bucket>();
    EXPECT_EQ(bucket.ItemSize(), itemSize);
    EXPECT_EQ(bucket.FreeCount(), 0);
    auto* first = static_cast<unsigned char*>(bucket.Alloc(false));
    auto* second = static_cast<unsigned char*>(bucket.Alloc(false));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first - second, static_cast<ptrdiff_t>(itemSize)); // highest address first
    EXPECT_EQ(reinterpret_cast<uintptr_t>(second) % itemSize, 0u);
    EXPECT_EQ(bucket.FreeCount(), itemsPerChunk - 2);
    EXPECT_EQ(second[8], 0x78); // past the free-list link, a fresh item holds the chunk fill
    EXPECT_EQ(second[itemSize - 1], 0x78);

    EXPECT_TRUE(bucket.Free(first));
    EXPECT_EQ(bucket.FreeCount(), itemsPerChunk - 1);
    auto* reused = static_cast<unsigned char*>(bucket.Alloc(true));
    EXPECT_EQ(reused, first);
    EXPECT_TRUE(AllZero(reused, itemSize));

    // An unregistered bucket refuses items outside its chunks and changes nothing.
    unsigned char foreign[16];
    EXPECT_FALSE(bucket.Free(foreign));
    void* otherPools = ValueCellPool().Alloc(false);
    EXPECT_FALSE(bucket.Free(otherPools));
    ValueCellPool().Free(otherPools);
    EXPECT_EQ(bucket.FreeCount(), itemsPerChunk - 2);
    EXPECT_TRUE(bucket.ValidateFreeList());
    EXPECT_TRUE(bucket.Free(first));
    EXPECT_TRUE(bucket.Free(second));
}

TEST(MemoryBucket, FreshChunkHandsOutHighestAddressFirst) {
    ExpectFreshChunkOrder<ValueCellBucket>(16, 65535);
    ExpectFreshChunkOrder<VMStackBucket>(32768, 31);
}

// A chain taken in one hold of the lock holds the items as many Allocs would give them, linked
// in that order; a chain from an empty pool grows it as Alloc does.
TEST_F(MemoryManagerTest, AChainHoldsTheItemsAllocWouldGive) {
    ValueCellBucket& pool = ValueCellPool();
    const auto chain = [&](int32_t count) {
        void* head = nullptr;
        void* tail = nullptr;
        const int32_t taken = pool.TakeChain(count, &head, &tail);
        std::vector<void*> items;
        for (void* item = head; static_cast<int32_t>(items.size()) < taken; item = *static_cast<void**>(item))
            items.push_back(item);
        EXPECT_EQ(items.empty() ? nullptr : items.back(), tail);
        return items;
    };
    std::vector<void*> expected;
    for (int i = 0; i < 5; ++i) expected.push_back(pool.Alloc(false));
    for (auto it = expected.rbegin(); it != expected.rend(); ++it) EXPECT_TRUE(pool.Free(*it));
    const int32_t free = pool.FreeCount();
    EXPECT_EQ(chain(5), expected);
    EXPECT_EQ(pool.FreeCount(), free - 5);

    std::vector<void*> all = chain(pool.FreeCount());
    EXPECT_EQ(pool.FreeCount(), 0);
    const std::vector<void*> grown = chain(3);
    ASSERT_EQ(grown.size(), 3u);
    EXPECT_EQ(static_cast<char*>(grown[0]) - static_cast<char*>(grown[1]), 16); // a new chunk's order
    EXPECT_EQ(pool.FreeCount(), static_cast<int32_t>(ValueCellBucket::kItemsPerChunk) - 3);
    all.insert(all.end(), expected.begin(), expected.end());
    all.insert(all.end(), grown.begin(), grown.end());
    for (void* item : all) EXPECT_TRUE(pool.Free(item));
    EXPECT_TRUE(pool.ValidateFreeList());
}

// A pool that keeps growing links chunks the supply thread made ready for it: laid out as a chunk
// it makes itself (highest address first, the fill past the link), and counted as the pool's only
// once linked.
TEST_F(MemoryManagerTest, AGrowingPoolLinksChunksMadeReadyForIt) {
    ValueCellBucket& pool = ValueCellPool();
    std::vector<void*> taken;
    const auto empty = [&] {
        while (pool.FreeCount() > 0) taken.push_back(pool.Alloc(false));
    };
    // Two growths: a pool that grew past its first chunk has chunks made ready for it.
    for (int growth = 0; growth < 2; ++growth) {
        empty();
        taken.push_back(pool.Alloc(false));
    }
    MemoryManager_WaitForSupply();
    empty();
    const int64_t bytes = MemoryManager_CurrentBytes();
    const int64_t linked = MemoryManager_ReadyChunksLinked();
    auto* first = static_cast<unsigned char*>(pool.Alloc(false));
    auto* second = static_cast<unsigned char*>(pool.Alloc(false));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(MemoryManager_ReadyChunksLinked(), linked + 1);
    EXPECT_EQ(MemoryManager_CurrentBytes(), bytes + static_cast<int64_t>(ValueCellBucket::kChunkBytes));
    EXPECT_EQ(first - second, 16);
    EXPECT_EQ(second[8], 0x78);
    EXPECT_EQ(second[15], 0x78);
    EXPECT_EQ(pool.FreeCount(), static_cast<int32_t>(ValueCellBucket::kItemsPerChunk) - 2);
    EXPECT_TRUE(pool.ValidateFreeList());
    // Making the next one ready changes no figure.
    MemoryManager_WaitForSupply();
    EXPECT_EQ(MemoryManager_CurrentBytes(), bytes + static_cast<int64_t>(ValueCellBucket::kChunkBytes));
    taken.push_back(first);
    taken.push_back(second);
    for (void* item : taken) EXPECT_TRUE(pool.Free(item));
}

// A growth prepared ahead moves into a block the supply thread made ready, and is counted as the
// C heap's own reallocation counts it: preparing changes no figure, the growth adds the difference.
// A prepared block of another size is not used.
TEST_F(MemoryManagerTest, APreparedGrowthMovesIntoReadyPagesAndCountsTheDifference) {
    struct Case {
        uint64_t prepared, from, to;
    };
    for (const Case c : {Case{300000, 100000, 300000}, Case{300000, 100000, 250000},
                         Case{3 << 20, 2 << 20, 3 << 20}, Case{0, 100000, 300000}, Case{300000, 0, 300000}}) {
        SCOPED_TRACE(c.to);
        unsigned char* p = Alloc(c.from, false);
        FillPattern(p, c.from);
        MemoryManager_WaitForSupply();
        const int64_t before = MemoryManager_CurrentBytes();
        if (c.prepared) MemoryManager_PrepareBlock(3, c.prepared);
        MemoryManager_WaitForSupply();
        EXPECT_EQ(MemoryManager_CurrentBytes(), before);
        auto* grown =
            static_cast<unsigned char*>(MemoryManager_ReallocPrepared(3, p, c.to, true, __FILE__, __LINE__));
        ASSERT_NE(grown, nullptr);
        EXPECT_TRUE(HasPattern(grown, c.from));
        EXPECT_EQ(MemoryManager_BlockSize(grown), c.to);
        EXPECT_EQ(MemoryManager_CurrentBytes(), before + static_cast<int64_t>(c.to - c.from));
        memset(grown, 0x5a, c.to); // every byte is the caller's
        MemoryManager_Free(grown);
    }
    // Without keep, the block moves or is replaced all the same, counted alike.
    for (const bool prepared : {true, false}) {
        void* p = Alloc(100000, false);
        if (prepared) MemoryManager_PrepareBlock(3, 300000);
        MemoryManager_WaitForSupply();
        const int64_t before = MemoryManager_CurrentBytes();
        void* grown = MemoryManager_ReallocPrepared(3, p, 300000, false, __FILE__, __LINE__);
        ASSERT_NE(grown, nullptr);
        EXPECT_EQ(MemoryManager_BlockSize(grown), 300000u);
        EXPECT_EQ(MemoryManager_CurrentBytes(), before + 200000);
        MemoryManager_Free(grown);
    }
    // A pool item and a first allocation take it too, counted as an allocation of the size (the
    // item goes back to its pool).
    for (const bool fromItem : {true, false}) {
        unsigned char* item = fromItem ? Alloc(100, false) : nullptr;
        if (item) FillPattern(item, 100);
        MemoryManager_PrepareBlock(3, 4000);
        MemoryManager_WaitForSupply();
        const int64_t before = MemoryManager_CurrentBytes();
        auto* moved = static_cast<unsigned char*>(
            MemoryManager_ReallocPrepared(3, item, 4000, true, __FILE__, __LINE__));
        if (item) EXPECT_TRUE(HasPattern(moved, 100));
        EXPECT_EQ(MemoryManager_BlockSize(moved), 4000u);
        EXPECT_EQ(MemoryManager_PreparedSize(3), 0u);
        EXPECT_EQ(MemoryManager_CurrentBytes(), before + 4000);
        MemoryManager_Free(moved);
    }
    MemoryManager_PrepareBlock(3, 0);
}

// Growths that race the supply thread's preparation (taken before, while or after it is made, of the
// size asked for or of the one before) keep their contents.
TEST_F(MemoryManagerTest, GrowthsRacingTheirPreparationKeepTheirContents) {
    uint64_t size = 70000;
    auto* p = Alloc(size, false);
    FillPattern(p, size);
    for (int round = 0; round < 60; ++round) {
        const uint64_t next = size * 5 / 4 + 8;
        MemoryManager_PrepareBlock(3, round % 3 == 0 ? next + 16 : next);
        if (round % 2) std::this_thread::yield();
        p = static_cast<unsigned char*>(MemoryManager_ReallocPrepared(3, p, next, true, __FILE__, __LINE__));
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(HasPattern(p, size));
        FillPattern(p, next);
        size = next;
        if (size > (4 << 20)) {
            MemoryManager_Free(p);
            size = 70000;
            p = Alloc(size, false);
            FillPattern(p, size);
        }
    }
    MemoryManager_Free(p);
    MemoryManager_PrepareBlock(3, 0);
}

TEST_F(MemoryManagerTest, ThreadsAllocateAndFreeConcurrently) {
    constexpr int kThreads = 6;
    constexpr int kRounds = 20000;
    constexpr uint64_t kSizes[] = {8, 24, 100, 512, 700, 16384, 20000};
    std::atomic<int> failures{0};

    auto worker = [&](uint32_t thread) {
        struct Live {
            unsigned char* p;
            uint64_t size;
            uint64_t stamp;
        };
        std::vector<Live> live;
        uint32_t rng = 2463534242u + thread;
        uint64_t counter = 0;
        auto next = [&] { return rng ^= rng << 13, rng ^= rng >> 17, rng ^= rng << 5; };
        auto stampOk = [](const Live& b) {
            uint64_t head, tail;
            memcpy(&head, b.p, 8);
            memcpy(&tail, b.p + b.size - 8, 8);
            return head == b.stamp && tail == b.stamp;
        };
        for (int round = 0; round < kRounds; ++round) {
            const uint32_t r = next();
            if (live.size() < 48 && (r & 1)) {
                Live b{nullptr, kSizes[(r >> 1) % std::size(kSizes)], (uint64_t{thread} << 32) | ++counter};
                b.p = Alloc(b.size);
                if (!b.p || !AllZero(b.p, 8) || !AllZero(b.p + b.size - 8, 8)) ++failures;
                memcpy(b.p, &b.stamp, 8);
                memcpy(b.p + b.size - 8, &b.stamp, 8);
                live.push_back(b);
            } else if (!live.empty()) {
                Live& b = live[(r >> 1) % live.size()];
                if (!stampOk(b)) ++failures;
                if (r & 2) { // grow or shrink in place of a free
                    const uint64_t size = kSizes[(r >> 2) % std::size(kSizes)];
                    b.p = Realloc(b.p, size);
                    b.size = size;
                    memcpy(b.p, &b.stamp, 8);
                    memcpy(b.p + b.size - 8, &b.stamp, 8);
                    continue;
                }
                MemoryManager_Free(b.p);
                b = live.back();
                live.pop_back();
            }
        }
        for (const Live& b : live) {
            if (!stampOk(b)) ++failures;
            MemoryManager_Free(b.p);
        }
    };

    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < kThreads; ++t) threads.emplace_back(worker, t);
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_TRUE(MemoryManager_ValidatePools());
}

// Figures asked for on another thread while the main thread takes and gives value cells on the
// runtime's own list: that list is the main thread's, so only the main thread's figures count it.
TEST_F(MemoryManagerTest, FiguresOfAnotherThreadWhileTheMainThreadAllocates) {
    std::vector<RValue*> cells;
    for (int i = 0; i < 1000; ++i) cells.push_back(ValueCell_Alloc());
    for (RValue* cell : cells) ValueCell_Free(cell, nullptr);
    ASSERT_GE(ValueCell_FreeListCount(), 1000);
    const int64_t listed = int64_t{ValueCell_FreeListCount()} * 16;
    int64_t worker = -1;
    std::thread([&] { worker = ValueCellPool_Bytes(); }).join();
    EXPECT_EQ(ValueCellPool_Bytes() - worker, listed);

    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread reporter([&] {
        while (!stop.load()) {
            int64_t total = -1, free = -1, peak = -1;
            Debug_GetMemoryUsage(&total, &free, &peak);
            if (total < 0 || free < 0 || peak < total) bad.fetch_add(1);
        }
    });
    for (int round = 0; round < 300; ++round) {
        for (RValue*& cell : cells) cell = ValueCell_Alloc();
        for (RValue* cell : cells) ValueCell_Free(cell, nullptr);
    }
    stop = true;
    reporter.join();
    EXPECT_EQ(bad.load(), 0);
}

#if defined(SKARROW_REPLACE_NEW)
TEST_F(MemoryManagerTest, OperatorNewGoesThroughTheManager) {
    // new(0) is a distinct non-null pointer each time, although the manager gives null for 0 bytes.
    void* a = ::operator new(0);
    void* b = ::operator new(0);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(MemoryManager_PoolItemSize(a), 8u);
    ::operator delete(a);
    ::operator delete (b, size_t{0});

    for (int round = 0; round < 2; ++round) { // zero-filled, even from a dirty item
        auto* bytes = static_cast<unsigned char*>(::operator new[](40));
        EXPECT_EQ(MemoryManager_PoolItemSize(bytes), 64u);
        EXPECT_TRUE(AllZero(bytes, 40));
        memset(bytes, 0xEE, 40);
        ::operator delete[](bytes);
    }
    auto* guarded = static_cast<unsigned char*>(::operator new(600, std::nothrow));
    EXPECT_TRUE(MemoryManager_IsOwnBlock(guarded));
    ::operator delete(guarded, std::nothrow);

    for (size_t alignment : {64u, 256u}) {
        auto* p = static_cast<unsigned char*>(::operator new[](3000, std::align_val_t{alignment}));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
        EXPECT_TRUE(AllZero(p, 3000));
        EXPECT_TRUE(MemoryManager_IsOwnBlock(p));
        ::operator delete[](p, std::align_val_t{alignment});
    }

    ScriptedHeap heap(777777 + 32, nullptr);
    auto plainNew = [] { return ::operator new(777777); };
    g_ErrorsSuppressed = true;
    EXPECT_THROW(plainNew(), std::bad_alloc);
    EXPECT_EQ(::operator new(777777, std::nothrow), nullptr);
    g_ErrorsSuppressed = false;
    g_ErrorOccurred = false;
    EXPECT_THROW(plainNew(), RuntimeErrorException); // the failure report raises the script error
    EXPECT_EQ(::operator new(777777, std::nothrow), nullptr);
}
#endif

} // namespace
