// Physics variable figures: reads and writes of phy_position_x and of the per-step speeds through
// the built-in variable registry, on a body in a room's world. One line per figure.
#include <benchmark/benchmark.h>

#include "base/console.h"
#include "base/memory_manager.h"
#include "gfx/sprite.h"
#include "motion/motion_hooks.h"
#include "motion/physics.h"
#include "runtime/builtin_variables.h"
#include "runtime/global_object.h"
#include "runtime/runtime_hooks.h"
#include "runtime/variable_names.h"
#include "world/frame_timing.h"
#include "world/instance.h"
#include "world/object_type.h"
#include "world/room.h"
#include "world/variable_builtin.h"
#include "world/world_hooks.h"

namespace {

// A current room with a world at 0.1 metres a pixel and one instance with a dynamic box body.
struct World {
    CInstance* instance = nullptr;

    World() {
        MemoryManager_Init();
        static DummyConsole quiet;
        g_pErrorConsole = g_pDebugConsole = g_pStartupConsole = &quiet;
        Runtime_RegisterHooks();
        World_RegisterHooks();
        Motion_RegisterHooks();
        Code_Variable_Init(0, 256, 0);
        Variable_Global_Init();
        Variable_BuiltIn_Init();
        GlobalObject_Create(64);
        Timing_SetFPS(60);
        auto* room = new CRoom();
        room->m_pPhysicsWorld = new CPhysicsWorld(0.1f, 60);
        CurrentRoom = room;
        const int32_t sprite = Sprite_AddNew("spr_box");
        Sprite_Get(sprite)->width = Sprite_Get(sprite)->height = 16;
        auto* object = new CObjectType(0);
        object->SetName("obj_box");
        object->m_spriteIndex = sprite;
        object->m_usesPhysics = true;
        object->m_physicsShape = 1;
        object->m_physicsDensity = 1;
        object->m_physicsVertices = {{-8, -8}, {8, -8}, {8, 8}, {-8, 8}};
        Object_Insert(object);
        instance = new CInstance(100, 100, 100001, 0, false);
        instance->BuildPhysicsFixture(room);
    }
};

World& TheWorld() {
    static World* world = new World();
    return *world;
}

void Read(benchmark::State& state, const char* name) {
    CInstance* a = TheWorld().instance;
    const int32_t id = BuiltinVariable_FindIndex(name);
    RValue out;
    RValue_InitUndefined(&out);
    for (auto _ : state) {
        BuiltinVariable_Get(a, id, NoArrayIndex, &out);
        benchmark::DoNotOptimize(out.val);
    }
}

void Write(benchmark::State& state, const char* name) {
    CInstance* a = TheWorld().instance;
    const int32_t id = BuiltinVariable_FindIndex(name);
    RValue value;
    RValue_InitReal(&value, 0);
    value.flags = 0;
    for (auto _ : state) {
        value.val = value.val < 100 ? value.val + 1 : 0;
        BuiltinVariable_Set(a, id, NoArrayIndex, &value);
    }
    benchmark::DoNotOptimize(a->m_pPhysicsObject);
}

void BM_PhyPositionXRead(benchmark::State& state) {
    Read(state, "phy_position_x");
}
BENCHMARK(BM_PhyPositionXRead);

void BM_PhyPositionXWrite(benchmark::State& state) {
    Write(state, "phy_position_x");
}
BENCHMARK(BM_PhyPositionXWrite);

void BM_PhySpeedRead(benchmark::State& state) {
    Read(state, "phy_speed");
}
BENCHMARK(BM_PhySpeedRead);

// phy_speed itself is read-only; its components are written.
void BM_PhySpeedXWrite(benchmark::State& state) {
    Write(state, "phy_speed_x");
}
BENCHMARK(BM_PhySpeedXWrite);

} // namespace
