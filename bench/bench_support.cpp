// Throughput of the runner's hash functions over blocks of a few sizes; jobs per second through the
// worker pool; the cost of a profiler section with profiling active and inactive; the file search
// over a folder of 10,000 files; the live-wallpaper connection's handling of one 1 KB message.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/console.h"
#include "base/crc32.h"
#include "base/job_manager.h"
#include "base/memory_manager.h"
#include "base/murmur_hash.h"
#include "base/profiler_hook.h"
#include "io/file_find.h"
#include "io/file_read.h"
#include "runner/file_search/file_search.h"
#include "runner/functions/function_groups.h"
#include "runner/profiler/profiler.h"
#include "runner/wallpaper/network_manager.h"
#include "runtime/arguments.h"
#include "runtime/functions/function_registry.h"
#include "runtime/value.h"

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

// file_find_first("*.txt", 0) over a save area of 10,000 files: the whole search, listed and sorted.
void BM_FileFindFirst(benchmark::State& state) {
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/skarrow_bench_find_XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    for (int i = 0; i < 10000; ++i) std::ofstream(folder / ("file" + std::to_string(i) + ".txt")) << "x";
    MemoryManager_Init();
    SaveArea_SetRoot(folder.c_str());
    FileSearch_RegisterHooks();
    InitTXLFunctions();
    const BuiltinFunctionRecord* record = Function_Record(Function_Find("file_find_first"));
    RValue args[2];
    RValue_InitUndefined(&args[0]);
    RValue_SetString(&args[0], "*.txt");
    RValue_InitReal(&args[1], 0);
    for (auto _ : state) {
        RValue result;
        RValue_InitUndefined(&result);
        CurrentBuiltinScope scope(record);
        record->function(result, nullptr, nullptr, 2, args);
        RValue_Release(&result);
    }
    state.counters["names"] = FileFind_CurrentList().count;
    FileFind_Close();
    RValue_Release(&args[0]);
    SaveArea_SetRoot("");
    fs::remove_all(folder);
}
BENCHMARK(BM_FileFindFirst)->Unit(benchmark::kMillisecond);

// NetworkManager::Process taking one framed 1 KB message from a companion on loopback: the read,
// the framing and the message's JSON (a configuration update, with no configuration to change).
void BM_NetworkManagerProcess(benchmark::State& state) {
    DummyConsole quiet;
    tagIConsole* saved = g_pDebugConsole;
    g_pDebugConsole = &quiet;
    MemoryManager_Init();

    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    listen(listener, 1);
    NetworkManager manager("localhost", ntohs(address.sin_port));
    manager.Connect();
    pollfd entry{listener, POLLIN, 0};
    const int companion = poll(&entry, 1, 2000) == 1 ? accept(listener, nullptr, nullptr) : -1;
    manager.lastPingTime = INT64_MAX / 2; // no ping during the run

    std::string text = R"({"type": "config_update", "value": {"text": ")";
    text += std::string(1024 - text.size() - 3, 'a') + "\"}}";
    const uint32_t n = static_cast<uint32_t>(text.size());
    std::string frame(4, '\0');
    for (int i = 0; i < 4; ++i) frame[static_cast<size_t>(i)] = static_cast<char>(n >> (8 * i));
    frame += text;

    for (auto _ : state) {
        if (send(companion, frame.data(), frame.size(), 0) != static_cast<ssize_t>(frame.size())) {
            state.SkipWithError("the companion could not send");
            break;
        }
        manager.Process();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frame.size()));
    manager.Disconnect();
    if (companion >= 0) close(companion);
    close(listener);
    g_pDebugConsole = saved;
}
BENCHMARK(BM_NetworkManagerProcess)->Unit(benchmark::kMicrosecond);

} // namespace
