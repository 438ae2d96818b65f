// Layer element figures: layer_sequence_headpos on a playing sequence element and
// layer_particle_x on a particle-system element, each called through the built-in table. One line
// per figure.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/console.h"
#include "base/memory_manager.h"
#include "runtime/calls.h"
#include "runtime/functions/function_registry.h"
#include "runtime/runtime_hooks.h"
#include "sequence/sequence.h"
#include "sequence/sequence_hooks.h"
#include "sequence/sequence_manager.h"
#include "world/layers/layer_builtins.h"
#include "world/layers/layer_pools.h"
#include "world/layers/layer_runtime.h"
#include "world/layers/layers.h"
#include "world/room.h"
#include "world/world_hooks.h"

namespace {

// A current room with one layer holding a playing sequence element (a sequence of 60 frames) and a
// particle-system element.
struct World {
    LayerSequenceElement* sequence = nullptr;
    LayerParticleElement* particle = nullptr;

    World() {
        MemoryManager_Init();
        static DummyConsole quiet;
        g_pErrorConsole = g_pDebugConsole = g_pStartupConsole = &quiet;
        Runtime_RegisterHooks();
        World_RegisterHooks();
        Sequence_RegisterHooks();
        Function_Free();
        Layer_RegisterBuiltins();
        auto* room = new CRoom();
        CurrentRoom = room;
        RoomLayer* layer = Layer_CreateLayer(room, 0, "effects", LAYER_KIND_ROOM);
        SequenceManager::CreateSequence()->m_length = 60;
        sequence = ElementPool::Take<LayerSequenceElement>();
        sequence->seq_id = 0;
        Layer_AddElement(room, layer, sequence, true);
        particle = ElementPool::Take<LayerParticleElement>();
        Layer_AddElement(room, layer, particle, false);
    }
};

World& TheWorld() {
    static World* world = new World();
    return *world;
}

// Calls the built-in with (element id, value), the value changing every call.
void Call(benchmark::State& state, const char* name, int32_t element) {
    const int32_t index = Function_Find(name);
    RValue args[2];
    RValue_InitReal(&args[0], element);
    RValue_InitReal(&args[1], 0);
    RValue* pointers[] = {&args[0], &args[1]};
    RValue result;
    RValue_InitUndefined(&result);
    for (auto _ : state) {
        args[1].val = args[1].val < 50 ? args[1].val + 1 : 0;
        Builtin_CallByIndex(nullptr, nullptr, result, 2, index, pointers);
        benchmark::DoNotOptimize(result.val);
    }
}

void BM_LayerSequenceHeadpos(benchmark::State& state) {
    Call(state, "layer_sequence_headpos", TheWorld().sequence->id);
}
BENCHMARK(BM_LayerSequenceHeadpos);

void BM_LayerParticleX(benchmark::State& state) {
    Call(state, "layer_particle_x", TheWorld().particle->id);
}
BENCHMARK(BM_LayerParticleX);

} // namespace
