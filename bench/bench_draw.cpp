// The renderer's state model: the cost of stating GPU state by number and applying it before a
// draw, and of a matrix product.
//  render_state_set_apply_ns: two render states set to new values, then ApplyDirty, which writes
//    them into the device-state cache (the work done before every draw after a state change);
//  matrix_multiply_ns: one 4 x 4 product (the matrix set makes two per matrix change).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "gfx/matrix.h"
#include "gfx/render_state.h"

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

} // namespace

BENCHMARK(BM_RenderStateSetApply);
BENCHMARK(BM_MatrixMultiply);
