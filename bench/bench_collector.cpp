// The collector: short-lived allocation with the per-frame step, the longest step against its
// budget on a live heap, and a full collection of a large live heap.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/memory_manager.h"
#include "base/timing.h"
#include "runtime/collector.h"
#include "runtime/object_base.h"
#include "runtime/object_table.h"
#include "runtime/variable_names.h"

namespace {

BRObjectBase* NewStruct() {
    return BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT);
}

// Everything earlier collected, the roots made anew.
void FreshHeap() {
    GC_StopThread();
    GC_SetTargetFrameTime(100);
    GC_Shutdown();
    GC_FullCollect();
    GC_Reset();
    BRObjectBase_PurgeReuseLists();
}

// `holders` structs in the global object container, each holding `children` structs.
void BuildLiveHeap(int holders, int children) {
    std::vector<int32_t> ids;
    char name[16];
    for (int c = 0; c < children; ++c) {
        snprintf(name, sizeof name, "c%d", c);
        ids.push_back(Variable_IdForName(name));
    }
    for (int h = 0; h < holders; ++h) {
        BRObjectBase* holder = NewStruct();
        GlobalObjectContainer_Add(holder);
        for (int c = 0; c < children; ++c) holder->AddObject(ids[static_cast<size_t>(c)], NewStruct(), 0);
    }
}

// 1,000,000 structs that live one frame, 10,000 a frame, with a collection step after each frame.
void BM_ShortLivedStructs(benchmark::State& state) {
    MemoryManager_Init();
    FreshHeap();
    GC_StartThread();
    const int32_t x = Variable_IdForName("x");
    for (auto _ : state) {
        for (int frame = 0; frame < 100; ++frame) {
            for (int i = 0; i < 10000; ++i) NewStruct()->AddReal(x, i, 0);
            GC_Collect(-1);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
    FreshHeap();
}
BENCHMARK(BM_ShortLivedStructs)->Unit(benchmark::kMillisecond)->Iterations(3);

// The longest single step on a heap of 100,000 live structs while 2,000 short-lived ones are made
// each frame; the budget is 100 µs of marking (sweeps and compaction are not split). Between steps
// the rest of a frame passes (2 ms here), in which the collector thread frees the last sweep's
// objects, as it does while the frame loop waits.
void BM_LongestStepOnLiveHeap(benchmark::State& state) {
    MemoryManager_Init();
    FreshHeap();
    GC_StartThread();
    BuildLiveHeap(1000, 99);
    GC_FullCollect();
    int64_t longest = 0;
    int64_t total = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        for (int frame = 0; frame < 300; ++frame) {
            for (int i = 0; i < 2000; ++i) NewStruct();
            const int64_t start = Timing_Time();
            GC_Collect(-1);
            const int64_t took = Timing_Time() - start;
            longest = std::max(longest, took);
            total += took;
            ++steps;
            Timing_Sleep(2000, false);
        }
    }
    state.counters["longest_step_us"] = static_cast<double>(longest);
    state.counters["mean_step_us"] = static_cast<double>(total) / static_cast<double>(steps);
    state.counters["budget_us"] = static_cast<double>(GC_GetTargetFrameTime());
    FreshHeap();
}
BENCHMARK(BM_LongestStepOnLiveHeap)->Unit(benchmark::kMillisecond)->Iterations(1);

// A full collection of 1,000,000 live structs (forced: marked and swept in one step).
void BM_FullCollectionMillionLive(benchmark::State& state) {
    MemoryManager_Init();
    FreshHeap();
    BuildLiveHeap(10000, 99);
    for (auto _ : state) {
        const int64_t start = Timing_Time();
        GC_Collect(4);
        state.SetIterationTime(static_cast<double>(Timing_Time() - start) / 1e6);
    }
    state.counters["live_objects"] = static_cast<double>(GC_LiveObjectCount());
    FreshHeap();
}
BENCHMARK(BM_FullCollectionMillionLive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
