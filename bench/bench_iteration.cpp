// Built-in variables, instance iteration and the layer animation step: ns per read and per write of
// x, image_index, depth and view_xview[0] through the registry; ns per candidate walking an object
// target of 10,000 instances; µs of CRoom::UpdateLayers over 100 layers of 100 elements.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/console.h"
#include "base/memory_manager.h"
#include "gfx/background.h"
#include "gfx/sprite.h"
#include "runtime/builtin_variables.h"
#include "runtime/global_object.h"
#include "runtime/instance_iterator.h"
#include "runtime/runtime_hooks.h"
#include "runtime/variable_names.h"
#include "world/frame_timing.h"
#include "world/instance.h"
#include "world/layers/layer_pools.h"
#include "world/layers/layers.h"
#include "world/object_type.h"
#include "world/room.h"
#include "world/room_table.h"
#include "world/variable_builtin.h"
#include "world/world_hooks.h"

namespace {

constexpr int32_t kObject = 0;

void Quiet() {
    static DummyConsole quiet;
    g_pErrorConsole = &quiet;
    g_pDebugConsole = &quiet;
    g_pStartupConsole = &quiet;
}

// A running room with one object type and its first instance.
struct World {
    World() {
        MemoryManager_Init();
        Quiet();
        Runtime_RegisterHooks();
        World_RegisterHooks();
        Code_Variable_Init(0, 256, 0);
        Variable_Global_Init();
        Variable_BuiltIn_Init();
        GlobalObject_Create(64);
        Object_Insert(new CObjectType(kObject));
        room = new CRoom();
        CurrentRoom = room;
        Room_SetLastInstanceId(100000);
        instance = room->CreateInstanceAtDepth(0, 0, 0, kObject);
    }
    CRoom* room;
    CInstance* instance;
};

World& TheWorld() {
    static World* world = new World();
    return *world;
}

// --- the registry: reads and writes -----------------------------------------------------------------

const char* const kVariables[] = {"x", "image_index", "depth", "view_xview"};

void BM_BuiltinRead(benchmark::State& state) {
    CInstance* self = TheWorld().instance;
    const char* name = kVariables[state.range(0)];
    const int32_t id = BuiltinVariable_FindIndex(name);
    const int32_t index = state.range(0) == 3 ? 0 : NoArrayIndex;
    ScopedRValue out;
    for (auto _ : state) {
        BuiltinVariable_Get(self, id, index, &out);
        benchmark::DoNotOptimize(out.val);
    }
    state.SetLabel(name);
}
BENCHMARK(BM_BuiltinRead)->DenseRange(0, 3);

void BM_BuiltinWrite(benchmark::State& state) {
    CInstance* self = TheWorld().instance;
    const char* name = kVariables[state.range(0)];
    const int32_t id = BuiltinVariable_FindIndex(name);
    const int32_t index = state.range(0) == 3 ? 0 : NoArrayIndex;
    RValue value;
    RValue_InitReal(&value, 0);
    value.flags = 0;
    for (auto _ : state) {
        value.val = value.val == 1 ? 2 : 1; // every write changes the value (depth is listed once)
        BuiltinVariable_Set(self, id, index, &value);
    }
    benchmark::DoNotOptimize(self->i_depth);
    state.SetLabel(name);
}
BENCHMARK(BM_BuiltinWrite)->DenseRange(0, 3);

// --- iteration: ns per candidate of an object target ------------------------------------------------

void BM_ObjectTargetWalk(benchmark::State& state) {
    World& world = TheWorld();
    static bool made = false;
    if (!made) {
        made = true;
        for (int i = 1; i < 10000; ++i) world.room->CreateInstanceAtDepth(0, 0, 0, kObject);
    }
    int64_t candidates = 0;
    for (auto _ : state) {
        InstanceIterator it;
        InstanceIterator_Init(&it, kObject, nullptr, nullptr, false);
        while (BRObjectBase* candidate = InstanceIterator_Current(&it)) {
            InstanceIterator_Advance(&it);
            benchmark::DoNotOptimize(InstanceIterator_Accepts(candidate));
            ++candidates;
        }
    }
    state.SetItemsProcessed(candidates);
    state.counters["ns/candidate"] = benchmark::Counter(
        static_cast<double>(candidates), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ObjectTargetWalk);

// --- the layer animation step: 100 layers of 100 elements -------------------------------------------

void BM_UpdateLayers(benchmark::State& state) {
    TheWorld();
    auto* room = new CRoom();
    const int32_t sprite = Sprite_AddNew("spr_bench");
    Sprite_Get(sprite)->frameCount = 8;
    const int32_t tileset = Background_Add();
    Background_Get(tileset)->framesPerTile = 4;
    Background_Get(tileset)->frameTime = 100000;
    for (int l = 0; l < 100; ++l) {
        RoomLayer* layer = Layer_CreateLayer(room, l, nullptr, LAYER_KIND_ROOM);
        layer->hspeed = 0.5f;
        for (int e = 0; e < 100; ++e) {
            switch (e % 3) {
            case 0: {
                auto* b = ElementPool::Take<LayerBackgroundElement>();
                b->background = new LayerBackground{};
                b->background->sprite_index = sprite;
                b->background->image_speed = 1;
                Layer_AddElement(room, layer, b, false);
                break;
            }
            case 1: {
                auto* s = ElementPool::Take<LayerSpriteElement>();
                s->sprite_index = sprite;
                Layer_AddElement(room, layer, s, false);
                break;
            }
            default: {
                auto* t = ElementPool::Take<TilemapElement>();
                t->tileset_index = tileset;
                Layer_AddElement(room, layer, t, false);
                break;
            }
            }
        }
    }
    Timing_SetFPS(60);
    for (auto _ : state) room->UpdateLayers();
    benchmark::DoNotOptimize(room->m_layersFirst->xoffset);
    state.counters["elements"] = 100 * 100;
}
BENCHMARK(BM_UpdateLayers)->Unit(benchmark::kMicrosecond);

} // namespace
