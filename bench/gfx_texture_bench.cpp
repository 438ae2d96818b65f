// Textures and clears on the display's device (OpenGL offscreen when one can start; SKARROW_GPU
// chooses): reading back a 1280 x 720 RGBA8 target (ms), making and uploading a mipmapped
// 1024 x 1024 texture (ms), and Graphics_Clear of a 1280 x 720 target with the viewport covering it
// (a device clear) and with a smaller viewport (a quad), in us. Every figure waits for the device
// (a read of one texel), so it is the work done, not the work queued.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "base/console.h"
#include "base/memory_manager.h"
#include "gfx/clear.h"
#include "gfx/display.h"
#include "gfx/render_targets.h"
#include "gfx/texture.h"
#include "platform/gpu/gpu.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

bool StartDisplay(benchmark::State& state) {
    static DummyConsole quiet;
    g_pErrorConsole = &quiet;
    g_pDebugConsole = &quiet;
    g_pStartupConsole = &quiet;
    if (!GR_D3D_Init(nullptr, kWidth, kHeight, 0)) {
        state.SkipWithError("no display");
        return false;
    }
    GR_D3D_StartFrame();
    state.SetLabel(GR_D3D_Device->BackendName());
    return true;
}

// Waits for what the device was given: one texel read back.
void Finish(GRTexture* texture) {
    MemMgr_Free(GR_Texture_ReadRect(texture, 0, 0, 1, 1));
}

void BM_ReadBack1280x720(benchmark::State& state) {
    if (!StartDisplay(state)) return;
    GRTexture* screen = GR_ScreenTexture();
    Graphics_Clear(0xFF336699, 1.0f, 0, kClearColour);
    for (auto _ : state) {
        uint8_t* pixels = GR_Texture_ReadRect(screen, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(pixels);
        MemMgr_Free(pixels);
    }
    Display_Shutdown();
}
BENCHMARK(BM_ReadBack1280x720)->Unit(benchmark::kMillisecond);

void BM_CreateMipmapped1024(benchmark::State& state) {
    if (!StartDisplay(state)) return;
    std::vector<uint32_t> texels(1024 * 1024);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint32_t(i * 2654435761u);
    for (auto _ : state) {
        GRTexture* t = GR_Texture_CreateFromPixels(texels.data(), uint32_t(texels.size() * 4), 1024, 1024,
                                                   nullptr, TEXFMT_RGBA8, kTexCreateRawCopy | kTexCreateMips);
        GR_Texture_EnsureGPU(t, true, 1, nullptr, 0, 0);
        Finish(t);
        GR_Texture_Free(t);
    }
    Display_Shutdown();
}
BENCHMARK(BM_CreateMipmapped1024)->Unit(benchmark::kMillisecond);

void RunClear(benchmark::State& state, bool inset) {
    if (!StartDisplay(state)) return;
    GRTexture* screen = GR_ScreenTexture();
    if (inset) GR_SetViewport(8, 8, kWidth - 16, kHeight - 16);
    uint32_t colour = 0;
    for (auto _ : state) {
        Graphics_Clear(0xFF000000 | colour++, 1.0f, 0, kClearColour | kClearDepthBuffer);
        Finish(screen);
    }
    Display_Shutdown();
}
void BM_ClearFullViewport(benchmark::State& state) {
    RunClear(state, false);
}
void BM_ClearInsetViewport(benchmark::State& state) {
    RunClear(state, true);
}
BENCHMARK(BM_ClearFullViewport)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClearInsetViewport)->Unit(benchmark::kMicrosecond);

} // namespace
