// The vertex batch: 6-vertex textured quads reserved and written through VertexBuilder_AllocVertices,
// 10,000 a frame, either all of one texture (one draw a frame, or a few as the staging block fills)
// or alternating between two textures every quad (one draw per quad). Each frame ends with the
// batch's flush and end of frame, as the display's present does. The figure is ns per quad.
//
// The device is OpenGL when one can start here (SKARROW_GPU=null or =gl chooses), so the flush's
// copies into the ring and the draw calls are the real ones; the quads are 2 x 2 pixels so that
// the rasteriser adds little.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "base/console.h"
#include "gfx/display.h"
#include "gfx/texture.h"
#include "gfx/vertex_builder.h"
#include "platform/gpu/gpu.h"

namespace {

constexpr int kQuadsPerFrame = 10000;

struct Vertex24 {
    float u, v;
    uint32_t colour;
    float x, y, z;
};

void Quiet() {
    static DummyConsole quiet;
    g_pErrorConsole = &quiet;
    g_pDebugConsole = &quiet;
    g_pStartupConsole = &quiet;
}

void Frame(GRTexture* a, GRTexture* b) {
    for (int i = 0; i < kQuadsPerFrame; ++i) {
        const float x = float(i % 320) * 2.0f, y = float(i / 320) * 2.0f;
        auto* v =
            static_cast<Vertex24*>(VertexBuilder_AllocVertices(PRIM_TRIANGLELIST, (i & 1) ? b : a, 24, 6));
        v[0] = {0, 0, 0xFFFFFFFF, x, y, 0};
        v[1] = {1, 0, 0xFFFFFFFF, x + 2, y, 0};
        v[2] = {1, 1, 0xFFFFFFFF, x + 2, y + 2, 0};
        v[3] = v[2];
        v[4] = {0, 1, 0xFFFFFFFF, x, y + 2, 0};
        v[5] = v[0];
    }
    VertexBuilder_Flush();
    VertexBuilder_EndFrame();
    GR_D3D_Context->Flush();
}

void RunQuads(benchmark::State& state, bool alternate) {
    Quiet();
    if (!GR_D3D_Init(nullptr, 640, 480, 0)) {
        state.SkipWithError("no display");
        return;
    }
    GR_D3D_StartFrame();
    const uint32_t white = 0xFFFFFFFF;
    GRTexture* a = GR_Texture_CreateFromPixels(&white, 4, 1, 1, nullptr, TEXFMT_RGBA8, kTexCreateRawCopy);
    GRTexture* b = GR_Texture_CreateFromPixels(&white, 4, 1, 1, nullptr, TEXFMT_RGBA8, kTexCreateRawCopy);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) Frame(a, alternate ? b : a);
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.SetLabel(GR_D3D_Device->BackendName());
    state.counters["ns_per_quad"] = ns / (double(state.iterations()) * kQuadsPerFrame);
    GR_Texture_Free(a);
    GR_Texture_Free(b);
    Display_Shutdown();
}

void BM_QuadsOneTexture(benchmark::State& state) {
    RunQuads(state, false);
}
void BM_QuadsAlternatingTextures(benchmark::State& state) {
    RunQuads(state, true);
}

} // namespace

BENCHMARK(BM_QuadsOneTexture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuadsAlternatingTextures)->Unit(benchmark::kMillisecond);
