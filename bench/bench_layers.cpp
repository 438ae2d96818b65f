// Room layers: 10,000 instances in 100 depth bands each changing depth by one every step (written
// during the stage, applied between stages: each leaves its automatic layer for the neighbouring
// band's), and element lookups by id, from the last-found cache and from the element map. Figures
// are per instance and per lookup.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/console.h"
#include "base/memory_manager.h"
#include "world/deferred_changes.h"
#include "world/instance.h"
#include "world/layers/layer_pools.h"
#include "world/layers/layers.h"
#include "world/room.h"
#include "world/room_table.h"

namespace {

void Quiet() {
    static DummyConsole quiet;
    g_pErrorConsole = &quiet;
    g_pDebugConsole = &quiet;
    g_pStartupConsole = &quiet;
}

void BM_DepthChangeEveryStep(benchmark::State& state) {
    MemoryManager_Init();
    Quiet();
    const int count = static_cast<int>(state.range(0));
    auto* room = new CRoom();
    CurrentRoom = room;
    std::vector<CInstance*> instances;
    for (int i = 0; i < count; ++i) {
        auto* instance = new CInstance(0, 0, Room_NextInstanceId(), -1, false);
        instance->i_depth = static_cast<float>(i % 100);
        room->AddInstance(instance);
        instances.push_back(instance);
    }
    float step = 1;
    for (auto _ : state) {
        for (CInstance* instance : instances) {
            instance->i_depth += step;
            Runner_AddLayerMove(instance);
        }
        Runner_ApplyDeferredChanges();
        step = -step;
    }
    state.counters["per_instance"] =
        benchmark::Counter(static_cast<double>(count),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["layers"] = room->m_layerCount;
    delete room;
    CurrentRoom = nullptr;
    Room_FreeAll();
}
BENCHMARK(BM_DepthChangeEveryStep)->Arg(10000)->Unit(benchmark::kMicrosecond);

// 1,000 elements on 10 layers; the cache case looks one id up again and again, the map case walks
// every id in turn.
void BM_FindElement(benchmark::State& state) {
    MemoryManager_Init();
    Quiet();
    const bool cached = state.range(0) != 0;
    auto* room = new CRoom();
    std::vector<int32_t> ids;
    for (int l = 0; l < 10; ++l) {
        RoomLayer* layer = Layer_CreateLayer(room, l, nullptr, LAYER_KIND_ROOM);
        for (int e = 0; e < 100; ++e)
            ids.push_back(Layer_AddElement(room, layer, Layer_NewSpriteElement(), false));
    }
    size_t next = 0;
    for (auto _ : state) {
        const int32_t id = cached ? ids[0] : ids[next];
        if (++next == ids.size()) next = 0;
        benchmark::DoNotOptimize(Layer_FindElement(room, id));
    }
    state.counters["per_lookup"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    delete room;
    Room_FreeAll();
}
BENCHMARK(BM_FindElement)->ArgName("cache_hit")->Arg(1)->Arg(0);

} // namespace
