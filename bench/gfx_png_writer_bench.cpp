// The PNG writer on a 1280 x 720 screen grab (a smooth gradient with fine noise and flat bands, as
// a game frame holds): ms per write_png_file into a script buffer, and into a save-area file (the
// in-memory file written out through a temporary file renamed over the name), with the PNG's
// bytes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/memory_manager.h"
#include "gfx/image/png_writer.h"
#include "io/buffer.h"
#include "io/buffer_table.h"
#include "io/file_read.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

const std::vector<uint8_t>& Frame() {
    static const std::vector<uint8_t> frame = [] {
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
        uint32_t noise = 777;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                uint8_t* p = &pixels[(size_t(y) * kWidth + x) * 4];
                noise = noise * 1664525u + 1013904223u;
                const bool band = (y / 90) % 4 == 3; // a flat stretch of sky or interface
                p[0] = band ? 40 : static_cast<uint8_t>(x / 5 + (noise >> 30));
                p[1] = band ? 60 : static_cast<uint8_t>(y / 3 + (noise >> 31));
                p[2] = band ? 90 : static_cast<uint8_t>((x + y) / 8);
                p[3] = 255;
            }
        }
        return pixels;
    }();
    return frame;
}

void BM_WritePngBuffer(benchmark::State& state) {
    MemoryManager_Init();
    const int32_t index = BufferManager_CreateBuffer(1 << 20, BUFFER_GROW, 1);
    IBuffer* buffer = GetIBuffer(index);
    for (auto _ : state) {
        buffer->Seek(0, 0);
        if (!write_png_file(nullptr, Frame().data(), kWidth, kHeight, index)) {
            state.SkipWithError("the write failed");
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(buffer->position);
    FreeBuffer(index);
}
BENCHMARK(BM_WritePngBuffer)->Unit(benchmark::kMillisecond);

void BM_WritePngFile(benchmark::State& state) {
    MemoryManager_Init();
    char pattern[] = "/tmp/skarrow_bench_png_XXXXXX";
    const std::string root = mkdtemp(pattern);
    SaveArea_SetRoot(root.c_str());
    for (auto _ : state) {
        if (!write_png_file("shots/frame.png", Frame().data(), kWidth, kHeight, -1)) {
            state.SkipWithError("the write failed");
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(root + "/shots/frame.png"));
    SaveArea_SetRoot(nullptr);
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_WritePngFile)->Unit(benchmark::kMillisecond);

} // namespace
