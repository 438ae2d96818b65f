// Throughput of the runner's hash functions over blocks of a few sizes; jobs per second through the
// worker pool; the cost of a profiler section with profiling active and inactive.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "base/crc32.h"
#include "base/job_manager.h"
#include "base/murmur_hash.h"
#include "base/profiler_hook.h"
#include "runner/profiler/profiler.h"

namespace {

std::vector<uint8_t> Block(int64_t size) {
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    uint32_t x = 12345;
    for (uint8_t& b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(x >> 24);
    }
    return bytes;
}

void BM_Crc32(benchmark::State& state) {
    std::vector<uint8_t> bytes = Block(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(Crc32(bytes.data(), static_cast<int32_t>(bytes.size())));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc32)->Arg(64)->Arg(4096)->Arg(1 << 20);

void BM_MurmurHash3(benchmark::State& state) {
    std::vector<uint8_t> bytes = Block(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(MurmurHash3(bytes.data(), static_cast<int32_t>(bytes.size()), 0));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MurmurHash3)->Arg(64)->Arg(4096)->Arg(1 << 20);

std::atomic<int64_t> g_JobsRun{0};
void EmptyJob(void*) {
    g_JobsRun.fetch_add(1, std::memory_order_relaxed);
}

// 100,000 empty jobs over the pool, from the first submission until the last one has run.
void BM_JobPool(benchmark::State& state) {
    static JobManager* jobs = [] {
        auto* manager = new JobManager;
        manager->Init();
        return manager;
    }();
    constexpr int64_t kJobs = 100000;
    for (auto _ : state) {
        g_JobsRun = 0;
        for (int64_t i = 0; i < kJobs; ++i) jobs->SubmitJob(EmptyJob, nullptr, -1, nullptr, 0, false);
        while (g_JobsRun.load(std::memory_order_relaxed) < kJobs) std::this_thread::yield();
    }
    state.SetItemsProcessed(state.iterations() * kJobs);
    state.counters["workers"] = jobs->WorkerCount();
}
BENCHMARK(BM_JobPool)->Unit(benchmark::kMillisecond)->UseRealTime();

// One section opened and closed the way every layer does (through the base hook).
void BM_ProfilerSection(benchmark::State& state) {
    const bool active = state.range(0) != 0;
    g_Profiler.Init(nullptr, 0);
    g_Profiler.SetEnabled(active);
    g_Profiler.FrameBegin();
    for (auto _ : state) {
        ProfilerStageScope section(PROFILE_STAGE_HANDLE_STEP);
        benchmark::ClobberMemory();
    }
    g_Profiler.FrameEnd();
    g_Profiler.Free();
    state.SetLabel(active ? "profiling active" : "profiling inactive");
}
BENCHMARK(BM_ProfilerSection)->Arg(1)->Arg(0);

} // namespace
