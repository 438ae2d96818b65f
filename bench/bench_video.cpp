// Video figures, on a 1280 x 720 MPEG-4 file of moving gradients that the benchmark encodes first:
//  video_frame_720p_ms: one Video_ReadFrame that decodes the next picture, turns it into B, G, R, X
//    rows and those into RGBA pixels (the playback clock moved on one frame before each read; the
//    file loops, so a rewind is counted once every 60 frames).
// One line per figure; scripts/bench.sh runs this with the other bench binaries.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/video_fixtures.h"
#include "gfx/video_player.h"
#include "gfx/video_player_hooks.h"
#include "platform/video/video_decoder.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720, kFps = 30;

void BM_VideoFrame720p(benchmark::State& state) {
    char pattern[] = "/tmp/skarrow_bench_video_XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = pattern;
    const std::string path = folder + "/gradients.mkv";
    TestVideoLayout layout;
    layout.width = kWidth;
    layout.height = kHeight;
    layout.fps = kFps;
    layout.patternFrames = 60;
    layout.sampleRate = 0;
    const std::string failure = TestVideo_Write(path, layout);
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        std::filesystem::remove_all(folder);
        return;
    }

    platform::VideoDecoder_Set(platform::VideoDecoder_FFmpeg());
    g_VideoPlayerHooks.frameElapsedMicros = [] { return int64_t(1000000 / kFps) + 1; };
    Video_Open(path.c_str());
    Video_EnableLoop(1);
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    int32_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Video_Update();
        frames += Video_ReadFrame(pixels.data(), kWidth, kHeight) == 1;
        benchmark::DoNotOptimize(pixels.data());
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (frames != state.iterations()) state.SkipWithError("a read showed no new frame");
    state.counters["video_frame_720p_ms"] = ms / double(state.iterations());

    Video_Shutdown();
    platform::VideoDecoder_Set(nullptr);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_VideoFrame720p)->Unit(benchmark::kMillisecond);

} // namespace
