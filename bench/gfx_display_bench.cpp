// One empty display frame at 1280 x 720 offscreen (OpenGL when one can start; SKARROW_GPU chooses):
// GR_D3D_StartFrame, a clear of the frame, GR_D3D_Present (the copy onto the swap chain and the
// present) and a wait for the device (display_empty_frame_us), beside the same device clearing a
// target of that size and waiting, with nothing of the display around it (raw_clear_frame_us).
#include <benchmark/benchmark.h>

#include <chrono>

#include "base/console.h"
#include "gfx/clear.h"
#include "gfx/display.h"
#include "gfx/texture.h"
#include "platform/gpu/gpu.h"

namespace {

bool StartDisplay(benchmark::State& state) {
    static DummyConsole quiet;
    g_pErrorConsole = &quiet;
    g_pDebugConsole = &quiet;
    g_pStartupConsole = &quiet;
    if (!GR_D3D_Init(nullptr, 1280, 720, 0)) {
        state.SkipWithError("no display");
        return false;
    }
    state.SetLabel(GR_D3D_Device->BackendName());
    return true;
}

template <typename Body>
void Time(benchmark::State& state, const char* counter, Body body) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    state.counters[counter] = us / double(state.iterations());
}

void BM_DisplayEmptyFrame(benchmark::State& state) {
    if (!StartDisplay(state)) return;
    uint32_t colour = 0;
    Time(state, "display_empty_frame_us", [&] {
        GR_D3D_StartFrame();
        Graphics_Clear(0xFF000000 | colour++, 1.0f, 0, kClearColour | kClearDepthBuffer);
        GR_D3D_Present(true);
        GR_D3D_Context->Finish();
    });
    Display_Shutdown();
}
BENCHMARK(BM_DisplayEmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_RawClearFrame(benchmark::State& state) {
    if (!StartDisplay(state)) return;
    GRTexture* frame = GR_ScreenTexture();
    GR_Texture_EnsureGPU(frame, false, -1, nullptr, 0, 0);
    gpu::RenderTargetView* view = frame->d3d->rtv;
    float shade = 0;
    Time(state, "raw_clear_frame_us", [&] {
        const float rgba[4] = {shade, 0.5f, 0.25f, 1.0f};
        shade = shade > 1 ? 0 : shade + 0.01f;
        GR_D3D_Context->ClearRenderTargetView(view, rgba);
        GR_D3D_Context->Finish();
    });
    Display_Shutdown();
}
BENCHMARK(BM_RawClearFrame)->Unit(benchmark::kMicrosecond);

} // namespace
