// Drawing, matrix and GPU-state built-ins called through the registry by index with argument arrays,
// as a script calls them (argument reading, the handler, the result), on the null device unless
// SKARROW_GPU says otherwise:
//  draw_rectangle_ns: one filled rectangle into the batch, 1,000 a frame, each frame flushed;
//  draw_sprite_ext_builtin_ns: one 32 x 32 sprite frame scaled and turned, 1,000 a frame;
//  matrix_multiply_ns: one matrix_multiply of two 16-element arrays into a new array;
//  gpu_set_blendmode_ns: one gpu_set_blendmode, alternating two modes (six states set each time);
//  gpu_state_roundtrip_us: gpu_get_state (a map of 106 entries) passed to gpu_set_state, then the
//    map destroyed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "base/console.h"
#include "base/memory_manager.h"
#include "draw/gpu_functions.h"
#include "draw/graphics_functions.h"
#include "gfx/display.h"
#include "gfx/matrix_set.h"
#include "gfx/sprite.h"
#include "gfx/texture.h"
#include "gfx/texture_pages.h"
#include "gfx/tpage_entry.h"
#include "gfx/vertex_builder.h"
#include "io/ds_map.h"
#include "runtime/array_values.h"
#include "runtime/calls.h"
#include "runtime/collector.h"
#include "runtime/functions/function_registry.h"

namespace {

bool Setup(benchmark::State& state) {
    static DummyConsole quiet;
    g_pErrorConsole = &quiet;
    g_pDebugConsole = &quiet;
    g_pStartupConsole = &quiet;
    MemoryManager_Init();
    if (Function_Find("draw_rectangle") < 0) {
        GraphicsFunctions_Register();
        GPU_RegisterFunctions();
    }
    setenv("SKARROW_GPU", "null", 0);
    if (GR_D3D_Init(nullptr, 640, 480, 0)) {
        GR_D3D_StartFrame();
        return true;
    }
    state.SkipWithError("no display");
    return false;
}

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

struct Args {
    std::vector<RValue> values;
    std::vector<RValue*> pointers;
    explicit Args(std::vector<double> numbers) {
        for (double n : numbers) {
            RValue v;
            RValue_InitReal(&v, n);
            values.push_back(v);
        }
        for (RValue& v : values) pointers.push_back(&v);
    }
};

RValue& Call(int32_t id, Args& args, RValue& result) {
    return Builtin_CallByIndex(nullptr, nullptr, result, static_cast<int32_t>(args.pointers.size()), id,
                               args.pointers.data());
}

constexpr int kPerFrame = 1000;

void BM_DrawRectangleBuiltin(benchmark::State& state) {
    if (!Setup(state)) return;
    const int32_t id = Function_Find("draw_rectangle");
    Args args({10, 10, 16, 16, 0});
    ScopedRValue result;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kPerFrame; ++i) Call(id, args, result);
        VertexBuilder_Flush();
        VertexBuilder_EndFrame();
    }
    state.counters["draw_rectangle_ns"] = Since(start) / (double(state.iterations()) * kPerFrame);
    Display_Shutdown();
}

void BM_DrawSpriteExtBuiltin(benchmark::State& state) {
    if (!Setup(state)) return;
    static uint32_t texels[64 * 64];
    for (uint32_t& t : texels) t = 0xFFFFFFFFu;
    const int32_t page = TexturePage_CreateFromPixels(64, 64, texels, sizeof texels, TEXFMT_RGBA8, 0);
    TPageEntry entry = {0, 0, 32, 32, 0, 0, 32, 32, 32, 32, static_cast<int16_t>(page)};
    const int32_t index = Sprite_AddNew("spr_bench");
    CSprite* sprite = Sprite_Get(index);
    sprite->width = sprite->height = 32;
    sprite->xOrigin = sprite->yOrigin = 16;
    sprite->frameCount = 1;
    sprite->frames.push_back(&entry);
    sprite->ComputeCullRadius();
    g_SpriteCullOff = true;
    const int32_t id = Function_Find("draw_sprite_ext");
    Args args({double(index), 0, 100, 100, 1.5, 1.5, 30, 0xFFFFFF, 1});
    ScopedRValue result;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kPerFrame; ++i) Call(id, args, result);
        VertexBuilder_Flush();
        VertexBuilder_EndFrame();
    }
    state.counters["draw_sprite_ext_builtin_ns"] = Since(start) / (double(state.iterations()) * kPerFrame);
    Sprite_FreeAll();
    TexturePage_Unload(page);
    Display_Shutdown();
}

void BM_MatrixMultiplyBuiltin(benchmark::State& state) {
    MemoryManager_Init();
    if (Function_Find("matrix_multiply") < 0) GPU_RegisterFunctions();
    const int32_t id = Function_Find("matrix_multiply");
    RValue a, b;
    RValue_InitUndefined(&a);
    RValue_InitUndefined(&b);
    CreateRealArray(&a, 16, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 5.0, 6.0, 7.0, 1.0);
    CreateRealArray(&b, 16, 2.0, 0.0, 0.0, 0.0, 0.0, 2.0, 0.0, 0.0, 0.0, 0.0, 2.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    RValue* pointers[2] = {&a, &b};
    ScopedRValue result;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Builtin_CallByIndex(nullptr, nullptr, result, 2, id, pointers);
        benchmark::DoNotOptimize(result.pArray);
    }
    state.counters["matrix_multiply_ns"] = Since(start) / double(state.iterations());
    RValue_Release(&a);
    RValue_Release(&b);
}

void BM_GpuSetBlendmode(benchmark::State& state) {
    MemoryManager_Init();
    if (Function_Find("gpu_set_blendmode") < 0) GPU_RegisterFunctions();
    const int32_t id = Function_Find("gpu_set_blendmode");
    Args additive({1}), normal({0});
    ScopedRValue result;
    bool flip = false;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Call(id, (flip = !flip) ? additive : normal, result);
    }
    state.counters["gpu_set_blendmode_ns"] = Since(start) / double(state.iterations());
}

void BM_GpuStateRoundtrip(benchmark::State& state) {
    MemoryManager_Init();
    if (Function_Find("gpu_get_state") < 0) GPU_RegisterFunctions();
    const int32_t get = Function_Find("gpu_get_state"), set = Function_Find("gpu_set_state");
    Args none({});
    ScopedRValue result;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const int32_t map = static_cast<int32_t>(Call(get, none, result).val);
        Args mapArg({double(map)});
        Call(set, mapArg, result);
        DestroyDsMap(map);
    }
    state.counters["gpu_state_roundtrip_us"] = Since(start) / 1000.0 / double(state.iterations());
}

} // namespace

BENCHMARK(BM_DrawRectangleBuiltin);
BENCHMARK(BM_DrawSpriteExtBuiltin);
BENCHMARK(BM_MatrixMultiplyBuiltin);
BENCHMARK(BM_GpuSetBlendmode);
BENCHMARK(BM_GpuStateRoundtrip);
