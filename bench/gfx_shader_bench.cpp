// Shader uniforms and state application:
//  - uniform_set_f4_ns: one Shader_SetUniformF of four floats on the current user shader (the
//    write into the CPU copy of its buffer and the dirty mark);
//  - state_apply_per_draw_ns: 1,000 draws a frame of one small quad each, the blend mode
//    alternating between normal and additive before every draw, so each draw applies the changed
//    render states, rebuilds the blend group and draws (ns per draw, the whole path).
// The device is OpenGL when one can start here (SKARROW_GPU=null or =gl chooses).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "base/console.h"
#include "datafile/shader_blob.h"
#include "gfx/display.h"
#include "gfx/render_state.h"
#include "gfx/shader_asset.h"
#include "gfx/shader_program.h"
#include "gfx/shader_uniforms.h"
#include "gfx/vertex_builder.h"
#include "platform/gpu/gpu.h"

namespace {

constexpr int kDrawsPerFrame = 1000;

void Quiet() {
    static DummyConsole quiet;
    g_pErrorConsole = &quiet;
    g_pDebugConsole = &quiet;
    g_pStartupConsole = &quiet;
}

struct Vertex16 {
    float x, y, z;
    uint32_t colour;
};

void BM_UniformSetF4(benchmark::State& state) {
    Quiet();
    if (!GR_D3D_Init(nullptr, 64, 64, 0)) {
        state.SkipWithError("no display");
        return;
    }
    std::vector<uint8_t> vertex, pixel;
    std::string error;
    datafile::BuildShaderBlobs("#version 330 core\nlayout(location = 0) in vec3 in_Position;\n"
                               "void main() { gl_Position = vec4(in_Position, 1.0); }\n",
                               "#version 330 core\nlayout(std140) uniform P { vec4 tint; vec4 other; };\n"
                               "out vec4 o;\nvoid main() { o = tint; }\n",
                               &vertex, &pixel, &error);
    CShader shader;
    shader.vertexRecord = vertex.data(), shader.vertexRecordSize = vertex.size();
    shader.pixelRecord = pixel.data(), shader.pixelRecordSize = pixel.size();
    if (!Shader_Prepare(&shader)) {
        state.SkipWithError("the shader did not link");
        Display_Shutdown();
        return;
    }
    GR_Shader_SetCurrent(&shader);
    const int tint = Shader_GetUniformIndex(&shader, "tint");
    double values[4] = {0.25, 0.5, 0.75, 1.0};
    int64_t writes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            values[0] = i;
            benchmark::DoNotOptimize(Shader_SetUniformF(tint, 4, values));
        }
        writes += 1000;
    }
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["uniform_set_f4_ns"] = ns / double(writes);
    GR_Shader_SetCurrent(nullptr);
    ShaderProgram_FreeAll();
    Display_Shutdown();
}

void BM_StateApplyPerDraw(benchmark::State& state) {
    Quiet();
    if (!GR_D3D_Init(nullptr, 640, 480, 0)) {
        state.SkipWithError("no display");
        return;
    }
    GR_D3D_StartFrame();
    int64_t draws = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kDrawsPerFrame; ++i) {
            RenderStateManager::SetBlendMode(i & 1); // normal, then additive
            auto* v = static_cast<Vertex16*>(VertexBuilder_AllocVertices(PRIM_TRIANGLESTRIP, nullptr, 16, 4));
            const float x = float(i % 320) * 2.0f, y = float(i / 320) * 2.0f;
            v[0] = {x, y, 0, 0xFFFFFFFF};
            v[1] = {x + 2, y, 0, 0xFFFFFFFF};
            v[2] = {x, y + 2, 0, 0xFFFFFFFF};
            v[3] = {x + 2, y + 2, 0, 0xFFFFFFFF};
        }
        VertexBuilder_Flush();
        VertexBuilder_EndFrame();
        GR_D3D_Context->Flush();
        draws += kDrawsPerFrame;
    }
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.SetLabel(GR_D3D_Device->BackendName());
    state.counters["state_apply_per_draw_ns"] = ns / double(draws);
    Display_Shutdown();
}

} // namespace

BENCHMARK(BM_UniformSetF4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StateApplyPerDraw)->Unit(benchmark::kMillisecond);
