// Allocation and release through the memory manager: pool items, guarded blocks, value cells.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "base/memory_bucket.h"
#include "base/memory_manager.h"

namespace {

void PoolAllocFree(benchmark::State& state, uint64_t size) {
    MemoryManager_Init();
    for (auto _ : state) {
        void* p = MemoryManager_Alloc(size, __FILE__, __LINE__, false);
        benchmark::DoNotOptimize(p);
        MemoryManager_Free(p);
    }
}

void BM_PoolAlloc16(benchmark::State& state) {
    PoolAllocFree(state, 16);
}
void BM_PoolAlloc512(benchmark::State& state) {
    PoolAllocFree(state, 512);
}
void BM_GuardedAlloc1K(benchmark::State& state) {
    PoolAllocFree(state, 1024);
}

// Many live items at once: the free list and the range search work over several chunks.
void BM_PoolAlloc64Batch(benchmark::State& state) {
    MemoryManager_Init();
    constexpr int kBatch = 20000;
    static void* items[kBatch];
    for (auto _ : state) {
        for (void*& p : items) p = MemoryManager_Alloc(64, __FILE__, __LINE__, false);
        for (void* p : items) MemoryManager_Free(p);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_ValueCell(benchmark::State& state) {
    for (auto _ : state) {
        void* p = ValueCellPool().Alloc(false);
        benchmark::DoNotOptimize(p);
        ValueCellPool().Free(p);
    }
}

// The C heap alone, for comparison.
void BM_Malloc16(benchmark::State& state) {
    for (auto _ : state) {
        void* p = malloc(16);
        benchmark::DoNotOptimize(p);
        free(p);
    }
}

} // namespace

BENCHMARK(BM_PoolAlloc16)->ThreadRange(1, 4);
BENCHMARK(BM_PoolAlloc512);
BENCHMARK(BM_GuardedAlloc1K)->ThreadRange(1, 4);
BENCHMARK(BM_PoolAlloc64Batch);
BENCHMARK(BM_ValueCell);
BENCHMARK(BM_Malloc16)->ThreadRange(1, 4);
