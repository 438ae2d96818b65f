// Loading a 100 MB data file (mostly texture pages and strings): RunnerLoadGame with the header
// pass and the chunk dispatch, next to a plain read of the same file into memory. Both read from
// the page cache into memory the C heap reuses between iterations (the first read of a run also
// pays the page faults of fresh memory).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/memory_manager.h"
#include "datafile/datafile_writer.h"
#include "runner/load_game.h"
#include "runner/runner_hooks.h"

namespace {

constexpr size_t kTextureBytes = 1 << 20; // 64 pages of 1 MB
constexpr int kTextures = 64;
constexpr int kStrings = 400000; // about 36 MB of texts with their entries

// The file, written once to a temporary folder.
const std::string& DataFilePath() {
    static const std::string path = [] {
        datafile::DataFileWriter w;
        w.SetCompiledFunctions({"txl_Script_scr_a"});
        w.AddScript("scr_a");
        for (int t = 0; t < kTextures; ++t) {
            datafile::TextureDef page;
            page.width = page.height = 512;
            page.data.assign(kTextureBytes, static_cast<uint8_t>(t));
            w.AddTexture(std::move(page));
        }
        std::vector<std::string>& strings = w.Data().strings;
        strings.reserve(kStrings);
        for (int i = 0; i < kStrings; ++i)
            strings.push_back("string number " + std::to_string(i) +
                              " of the benchmark's text table, padded out");
        const std::vector<uint8_t> bytes = w.Build();
        char folder[] = "/tmp/skarrow_bench_loader_XXXXXX";
        std::string file = std::string(mkdtemp(folder)) + "/data.win";
        FILE* out = fopen(file.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), out);
        fclose(out);
        return file;
    }();
    return path;
}

void Quiet() {
    static DummyConsole quiet;
    g_pErrorConsole = &quiet;
    g_pDebugConsole = &quiet;
    g_pStartupConsole = &quiet;
}

void BM_LoadGame(benchmark::State& state) {
    Runner_RegisterHooks();
    const std::string& path = DataFilePath();
    Quiet();
    for (auto _ : state) {
        bool ok = RunnerLoadGame(path.c_str()) && Runner_HeaderPass(Game_FileImage(), Game_FileSize()) &&
                  LoadGameData();
        if (!ok) state.SkipWithError("the data file did not load");
    }
    state.SetBytesProcessed(state.iterations() * Game_FileSize());
    Game_FreeFileImage(); // the plain read starts from the same memory state
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);

// The same allocation the loader makes (a memory-manager block, freed before the next read, as
// RunnerLoadGame frees the previous game's image), so the two differ by the loading alone.
void BM_PlainRead(benchmark::State& state) {
    const std::string& path = DataFilePath();
    int64_t size = 0;
    for (auto _ : state) {
        FILE* in = fopen(path.c_str(), "rb");
        fseeko(in, 0, SEEK_END);
        size = ftello(in);
        fseeko(in, 0, SEEK_SET);
        void* bytes = MemMgr_AllocNoClear(static_cast<uint64_t>(size) + 128);
        benchmark::DoNotOptimize(fread(bytes, 1, static_cast<size_t>(size), in));
        fclose(in);
        MemMgr_Free(bytes);
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

} // namespace
