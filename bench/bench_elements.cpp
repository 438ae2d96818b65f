// Element-family built-ins called by number through the built-in table, as compiled code calls
// them: layer_sprite_x and layer_sprite_get_x with the room's last-found element cache hit (the
// same id every call) and missed (two ids in turn, so every lookup goes to the element map), among
// 1,000 sprite elements on 10 layers; and layer_text_text with a 32-character text (a copy made,
// the old one freed). Figures are ns per call.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/console.h"
#include "base/memory_manager.h"
#include "runtime/calls.h"
#include "runtime/functions/function_registry.h"
#include "world/layers/layer_builtins.h"
#include "world/layers/layer_pools.h"
#include "world/layers/layers.h"
#include "world/room.h"

namespace {

// A current room of 10 layers of 100 sprite elements and one text element; the layer built-ins
// registered.
struct World {
    CRoom* room = nullptr;
    std::vector<int32_t> sprites;
    int32_t text = -1;

    World() {
        MemoryManager_Init();
        static DummyConsole quiet;
        g_pErrorConsole = g_pDebugConsole = g_pStartupConsole = &quiet;
        Function_Free();
        Layer_RegisterBuiltins();
        room = new CRoom();
        CurrentRoom = room;
        RoomLayer* layer = nullptr;
        for (int l = 0; l < 10; ++l) {
            layer = Layer_CreateLayer(room, l, nullptr, LAYER_KIND_ROOM);
            for (int e = 0; e < 100; ++e)
                sprites.push_back(Layer_AddElement(room, layer, Layer_NewSpriteElement(), false));
        }
        text = Layer_AddElement(room, layer, Layer_NewTextElement(), false);
    }
};

World& TheWorld() {
    static World world;
    return world;
}

RValue Real(double d) {
    RValue v;
    RValue_InitReal(&v, d);
    return v;
}

// Calls the built-in once per iteration with the argument lists in turn (one list: the same id
// every call).
void CallInTurn(const char* name, std::vector<std::vector<RValue>>& lists, benchmark::State& state) {
    TheWorld();
    const int32_t index = Function_Find(name);
    std::vector<std::vector<RValue*>> pointers;
    for (std::vector<RValue>& args : lists) {
        pointers.emplace_back();
        for (RValue& a : args) pointers.back().push_back(&a);
    }
    const int32_t argc = static_cast<int32_t>(lists[0].size());
    RValue result;
    RValue_InitUndefined(&result);
    size_t next = 0;
    for (auto _ : state) {
        Builtin_CallByIndex(nullptr, nullptr, result, argc, index, pointers[next].data());
        benchmark::DoNotOptimize(result.val);
        if (++next == pointers.size()) next = 0;
    }
    RValue_Release(&result);
    state.counters["per_call"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The ids of one call (cache hit) or of two calls in turn (cache missed).
std::vector<int32_t> Ids(bool cacheHit) {
    const std::vector<int32_t>& sprites = TheWorld().sprites;
    if (cacheHit) return {sprites[500]};
    return {sprites[500], sprites[123]};
}

void BM_LayerSpriteX(benchmark::State& state) {
    std::vector<std::vector<RValue>> lists;
    for (int32_t id : Ids(state.range(0) != 0)) lists.push_back({Real(id), Real(42.5)});
    CallInTurn("layer_sprite_x", lists, state);
}
BENCHMARK(BM_LayerSpriteX)->ArgName("cache_hit")->Arg(1)->Arg(0);

void BM_LayerSpriteGetX(benchmark::State& state) {
    std::vector<std::vector<RValue>> lists;
    for (int32_t id : Ids(state.range(0) != 0)) lists.push_back({Real(id)});
    CallInTurn("layer_sprite_get_x", lists, state);
}
BENCHMARK(BM_LayerSpriteGetX)->ArgName("cache_hit")->Arg(1)->Arg(0);

void BM_LayerTextText32(benchmark::State& state) {
    std::vector<std::vector<RValue>> lists(1);
    lists[0] = {Real(TheWorld().text), RValue{}};
    RValue_InitUndefined(&lists[0][1]);
    RValue_SetString(&lists[0][1], "a text of thirty-two characters.");
    CallInTurn("layer_text_text", lists, state);
    RValue_Release(&lists[0][1]);
}
BENCHMARK(BM_LayerTextText32);

} // namespace
