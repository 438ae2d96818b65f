// Sprites from images: ms per synchronous load of a 512 x 512 PNG sprite (decode, frame bitmap,
// texture, record, box and masks: sprite_png_load_ms) next to libpng's decode of the same file
// alone (png_decode_ms), and ms per read-back of a 256 x 256 frame into a bitmap
// (frame_bitmap_ms). On the display the back end gives (offscreen OpenGL, else the null device).
#include <benchmark/benchmark.h>

#include <chrono>

#include "base/console.h"
#include "base/memory_manager.h"
#include "gfx/bitmap32.h"
#include "gfx/display.h"
#include "gfx/image/png.h"
#include "gfx/image_fixtures.h"
#include "gfx/sprite.h"
#include "gfx/sprite_internal.h"
#include "platform/gpu/gpu.h"

namespace {

void Quiet() {
    static DummyConsole quiet;
    g_pErrorConsole = &quiet;
    g_pDebugConsole = &quiet;
    g_pStartupConsole = &quiet;
}

const fixtures::Bytes& Png512() {
    static const fixtures::Bytes png = fixtures::EncodePngRgba(512, 512, fixtures::SmoothImage(512, 512));
    return png;
}

template <typename Body>
void Timed(benchmark::State& state, const char* counter, Body body) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters[counter] = ms / double(state.iterations());
}

bool StartDisplay(benchmark::State& state) {
    Quiet();
    MemoryManager_Init();
    if (GR_D3D_Init(nullptr, 64, 64, 0)) {
        state.SetLabel(GR_D3D_Device->BackendName());
        return true;
    }
    state.SkipWithError("no display");
    return false;
}

void BM_SpritePngLoad(benchmark::State& state) {
    if (!StartDisplay(state)) return;
    const fixtures::Bytes& png = Png512();
    {
        CSprite sprite;
        Timed(state, "sprite_png_load_ms", [&] {
            if (!sprite.LoadFromImageData(png.data(), png.size(), 1, SPRITE_COLLISION_PRECISE, false, false,
                                          0, 0, true))
                state.SkipWithError("load failed");
        });
    }
    Display_Shutdown();
}

void BM_PngDecodeAlone(benchmark::State& state) {
    Quiet();
    MemoryManager_Init();
    const fixtures::Bytes& png = Png512();
    Timed(state, "png_decode_ms", [&] {
        int32_t w = 0, h = 0;
        uint32_t* pixels = PNG_Decode(png.data(), png.size(), false, &w, &h);
        benchmark::DoNotOptimize(pixels);
        TextureBuffer_Free(pixels);
    });
}

void BM_FrameBitmap(benchmark::State& state) {
    if (!StartDisplay(state)) return;
    {
        const fixtures::Bytes texels = fixtures::SmoothImage(256, 256);
        CSprite sprite;
        sprite.LoadFromPixels(reinterpret_cast<const uint32_t*>(texels.data()), 256, 256, 1, 0, false, false,
                              0, 0, true);
        Timed(state, "frame_bitmap_ms", [&] {
            CBitmap32* b = sprite_detail::GenerateBitmapDataForFrame(sprite, 0);
            if (!b) state.SkipWithError("no read-back");
            delete b;
        });
    }
    Display_Shutdown();
}

BENCHMARK(BM_SpritePngLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecodeAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameBitmap)->Unit(benchmark::kMillisecond);

} // namespace
