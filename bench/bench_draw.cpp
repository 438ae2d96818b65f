// The renderer's state model: the cost of stating GPU state by number and applying it before a
// draw, and of a matrix product; and the primitives written into the vertex batch.
//  render_state_set_apply_ns: two render states set to new values, then ApplyDirty, which writes
//    them into the device-state cache (the work done before every draw after a state change);
//  matrix_multiply_ns: one 4 x 4 product (the matrix set makes two per matrix change);
//  draw_rectangle_ns, draw_circle24_ns, draw_point_colour_ns: one filled rectangle, one filled
//    circle of precision 24 (72 vertices) and one coloured point through the typed entries, 1,000
//    a frame, each frame ending with the batch's flush and end of frame (so one draw a frame).
//    The device is the null one unless SKARROW_GPU says otherwise: the figures are the writing of
//    vertices into the batch and its copies, not a rasteriser's work.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "base/console.h"
#include "draw/draw_entries.h"
#include "draw/draw_state.h"
#include "draw/primitives.h"
#include "gfx/display.h"
#include "gfx/matrix.h"
#include "gfx/render_state.h"
#include "gfx/vertex_builder.h"
#include "platform/gpu/gpu.h"

namespace {

void BM_RenderStateSetApply(benchmark::State& state) {
    RenderStateManager::Init();
    RenderStateManager::Reset();
    uint32_t value = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ++value;
        RenderStateManager::SetRenderState(RS_ALPHAREF, value & 0xFF);
        RenderStateManager::SetRenderState(RS_STENCILREF, value);
        RenderStateManager::ApplyDirty();
    }
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["render_state_set_apply_ns"] = ns / double(state.iterations());
}

void BM_MatrixMultiply(benchmark::State& state) {
    Matrix44 a, b, out;
    Matrix_BuildLookAt(&a, 320, 240, -16000, 320, 240, 0, 0, 1, 0);
    Matrix_BuildOrtho(&b, 640, -480, 1, 32000);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        Matrix_Multiply(&out, a, b);
        benchmark::DoNotOptimize(out);
    }
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["matrix_multiply_ns"] = ns / double(state.iterations());
}

constexpr int kPrimitivesPerFrame = 1000;

template <typename Draw>
void RunPrimitives(benchmark::State& state, const char* figure, Draw draw) {
    static DummyConsole quiet;
    g_pErrorConsole = &quiet;
    g_pDebugConsole = &quiet;
    g_pStartupConsole = &quiet;
    setenv("SKARROW_GPU", "null", 0);
    if (!GR_D3D_Init(nullptr, 640, 480, 0)) {
        state.SkipWithError("no display");
        return;
    }
    GR_D3D_StartFrame();
    GR_Draw_InitCirclePrecision();
    DrawSetColour(0x3080F0);
    DrawSetAlpha(1.0f);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kPrimitivesPerFrame; ++i) draw(float(i % 600), float(i / 600 * 8));
        VertexBuilder_Flush();
        VertexBuilder_EndFrame();
    }
    GR_D3D_Context->Flush();
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.SetLabel(GR_D3D_Device->BackendName());
    state.counters[figure] = ns / (double(state.iterations()) * kPrimitivesPerFrame);
    Display_Shutdown();
}

void BM_DrawRectangle(benchmark::State& state) {
    RunPrimitives(state, "draw_rectangle_ns", [](float x, float y) { DrawRectangle(x, y, x + 6, y + 6, 0); });
}
void BM_DrawCircle24(benchmark::State& state) {
    RunPrimitives(state, "draw_circle24_ns", [](float x, float y) { GR_Draw_Circle(x, y, 4, 0); });
}
void BM_DrawPointColour(benchmark::State& state) {
    RunPrimitives(state, "draw_point_colour_ns", [](float x, float y) { DrawPointColour(x, y, 0x00FF00); });
}

} // namespace

BENCHMARK(BM_RenderStateSetApply);
BENCHMARK(BM_MatrixMultiply);
BENCHMARK(BM_DrawRectangle);
BENCHMARK(BM_DrawCircle24);
BENCHMARK(BM_DrawPointColour);
