// Tilemap and layer built-ins called by number through the built-in table, as compiled code calls
// them: tilemap_get and tilemap_set on a 100 x 100 map, layer_get_id by name among 50 layers (the
// name matched last); draw_tilemap of a 100 x 100 map of 16 x 16 tiles on the null GPU with
// culling off (the batch's work: one quad per cell, batched in large blocks); and
// tilemap_256x256_us: a 256 x 256 map of 16 x 16 tiles under a 1280 x 720 culling rectangle (the
// 81 x 46 cells it covers, the rest culled by whole rows and columns).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/memory_manager.h"
#include "datafile/qiof_encoder.h"
#include "draw/draw_hooks.h"
#include "gfx/background.h"
#include "gfx/display.h"
#include "gfx/matrix.h"
#include "gfx/matrix_set.h"
#include "gfx/texture.h"
#include "gfx/texture_pages.h"
#include "gfx/tpage_entry.h"
#include "gfx/vertex_builder.h"
#include "runtime/calls.h"
#include "runtime/functions/function_registry.h"
#include "world/layers/layer_builtins.h"
#include "world/layers/layer_pools.h"
#include "world/layers/layers.h"
#include "world/room.h"
#include "world/room_table.h"

namespace {

constexpr int32_t kSide = 100;

// A current room with 50 named layers, the last holding a 100 x 100 tilemap of a 64-tile tileset
// whose image lies on a texture page; the layer built-ins registered.
struct World {
    CRoom* room = nullptr;
    TilemapElement* map = nullptr;
    TPageEntry entry{0, 0, 128, 128, 0, 0, 128, 128, 128, 128, 0};
    std::vector<uint8_t> page;

    World() {
        MemoryManager_Init();
        static DummyConsole quiet;
        g_pErrorConsole = g_pDebugConsole = g_pStartupConsole = &quiet;
        Function_Free();
        Layer_RegisterBuiltins();
        Draw_RegisterHooks();
        room = new CRoom();
        CurrentRoom = room;
        RoomLayer* last = nullptr;
        for (int i = 0; i < 50; ++i)
            last = Layer_CreateLayer(room, i, ("layer_" + std::to_string(i)).c_str(), LAYER_KIND_ROOM);
        std::vector<uint32_t> texels(128 * 128, 0xFF8040C0u);
        page = datafile::EncodeQIOF(reinterpret_cast<const uint8_t*>(texels.data()), 128, 128);
        // An encoded image: the page's texture keeps its own copy and decodes it when first drawn.
        entry.page = static_cast<int16_t>(TexturePage_CreateFromPixels(
            128, 128, page.data(), static_cast<uint32_t>(page.size()), TEXFMT_RGBA8, 0));
        CBackground* tiles = Background_Get(Background_Add("tiles"));
        tiles->entry = &entry;
        tiles->tileWidth = tiles->tileHeight = 16;
        tiles->tileColumns = 8;
        tiles->tileCount = 64;
        tiles->framesPerTile = 1;
        for (uint32_t i = 0; i < 64; ++i) tiles->frames.push_back(i);
        map = ElementPool::Take<TilemapElement>();
        map->tileset_index = 0;
        map->width = map->height = kSide;
        map->cells = new uint32_t[kSide * kSide];
        for (int32_t c = 0; c < kSide * kSide; ++c) map->cells[c] = 1 + static_cast<uint32_t>(c % 63);
        Layer_AddElement(room, last, map, false);
    }
};

World& TheWorld() {
    static World world;
    return world;
}

void Call(const char* name, std::vector<RValue>& args, benchmark::State& state) {
    TheWorld();
    const int32_t index = Function_Find(name);
    std::vector<RValue*> pointers;
    for (RValue& a : args) pointers.push_back(&a);
    RValue result;
    RValue_InitUndefined(&result);
    for (auto _ : state) {
        Builtin_CallByIndex(nullptr, nullptr, result, static_cast<int32_t>(args.size()), index,
                            pointers.data());
        benchmark::DoNotOptimize(result.val);
    }
    RValue_Release(&result);
}

RValue Real(double d) {
    RValue v;
    RValue_InitReal(&v, d);
    return v;
}

void BM_TilemapGet(benchmark::State& state) {
    std::vector<RValue> args = {Real(TheWorld().map->id), Real(57), Real(33)};
    Call("tilemap_get", args, state);
}
BENCHMARK(BM_TilemapGet);

void BM_TilemapSet(benchmark::State& state) {
    std::vector<RValue> args = {Real(TheWorld().map->id), Real(0x10000005), Real(57), Real(33)};
    Call("tilemap_set", args, state);
}
BENCHMARK(BM_TilemapSet);

void BM_LayerGetIdByName(benchmark::State& state) {
    std::vector<RValue> args(1);
    RValue_InitUndefined(&args[0]);
    RValue_SetString(&args[0], "LAYER_49");
    Call("layer_get_id", args, state);
    RValue_Release(&args[0]);
}
BENCHMARK(BM_LayerGetIdByName);

void BM_DrawTilemap(benchmark::State& state) {
    setenv("SKARROW_GPU", "null", 1);
    GR_D3D_Init(nullptr, 640, 480, 0);
    GR_D3D_StartFrame();
    std::vector<RValue> args = {Real(TheWorld().map->id), Real(0), Real(0)};
    const int32_t index = Function_Find("draw_tilemap");
    RValue* pointers[3] = {&args[0], &args[1], &args[2]};
    RValue result;
    RValue_InitUndefined(&result);
    g_SpriteCullOff = true;
    for (auto _ : state) {
        Builtin_CallByIndex(nullptr, nullptr, result, 3, index, pointers);
        // One map a frame: the frame's end lets the ring's buffers be reused.
        VertexBuilder_Flush();
        VertexBuilder_EndFrame();
    }
    g_SpriteCullOff = false;
    state.counters["cells"] = kSide * kSide;
    Display_Shutdown();
}
BENCHMARK(BM_DrawTilemap)->Unit(benchmark::kMicrosecond);

void BM_DrawTilemapCulled(benchmark::State& state) {
    setenv("SKARROW_GPU", "null", 1);
    GR_D3D_Init(nullptr, 1280, 720, 0);
    GR_D3D_StartFrame();
    World& world = TheWorld();
    constexpr int32_t kBig = 256;
    auto* map = ElementPool::Take<TilemapElement>();
    map->tileset_index = 0;
    map->width = map->height = kBig;
    map->cells = new uint32_t[kBig * kBig];
    for (int32_t c = 0; c < kBig * kBig; ++c) map->cells[c] = 1 + static_cast<uint32_t>(c % 63);
    Layer_AddElement(world.room, world.room->m_layersFirst, map, false);
    std::vector<RValue> args = {Real(map->id), Real(0), Real(0)};
    const int32_t index = Function_Find("draw_tilemap");
    RValue* pointers[3] = {&args[0], &args[1], &args[2]};
    RValue result;
    RValue_InitUndefined(&result);
    const ViewCullRect saved = g_ViewCullRect;
    g_ViewCullRect = {0, 0, 1280, 720};
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Builtin_CallByIndex(nullptr, nullptr, result, 3, index, pointers);
        VertexBuilder_Flush();
        VertexBuilder_EndFrame();
    }
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    state.counters["tilemap_256x256_us"] = us / double(state.iterations());
    g_ViewCullRect = saved;
    Display_Shutdown();
}
BENCHMARK(BM_DrawTilemapCulled)->Unit(benchmark::kMicrosecond);

} // namespace
