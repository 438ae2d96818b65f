// The collision stage of the step (Runner_CollisionPass) over rooms of 1,000 and 10,000 moving
// 16 x 16 instances, one in ten of an object with a Collision event against the others, at the
// same density (a 1280 x 720 room per 1,000 instances). Every instance moves before each pass (not
// timed), so every box is re-indexed and every hunter queries the tree. Figures: µs per frame and
// per instance. Then mp_potential_step, called through the registry, in ns per call for walkers
// among 1,000 instances of which one in ten is a solid wall.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "../bench_game.h"
#include "base/console.h"
#include "base/memory_manager.h"
#include "datafile/datafile_writer.h"
#include "gfx/sprite.h"
#include "runner/load_game.h"
#include "runner/room_change.h"
#include "runner/runner_hooks.h"
#include "runner/step/collision_pass.h"
#include "runtime/functions/compiled_binding.h"
#include "runtime/functions/function_registry.h"
#include "runtime/global_object.h"
#include "runtime/txl/txl.h"
#include "runtime/value.h"
#include "world/collision_lists.h"
#include "world/event/event_object_lists.h"
#include "world/instance.h"
#include "world/object_type.h"
#include "world/persistent_instances.h"
#include "world/room.h"
#include "world/room_table.h"
#include "world/variable_builtin.h"

namespace {

int64_t g_Hits = 0;

TXL_EVENT(obj_hunter, Collision) {
    TXL_ENTER_EVENT(obj_hunter, Collision);
    ++g_Hits;
}

const CompiledFunctionEntry kRows[] = {TXL_ROW(txl_Object_obj_hunter_Collision)};

// Park-Miller numbers in [0, 1).
double Rnd() {
    static uint64_t seed = 12345;
    seed = seed * 16807 % 2147483647;
    return static_cast<double>(seed) / 2147483647.0;
}

// Writes, loads and starts a game of one room of the given size holding `count` instances, every
// tenth of the first object -> false on failure.
bool StartGame(int count, int width, int height, const char* first, bool firstHunts, bool secondSolid) {
    datafile::DataFileWriter w;
    w.SetCompiledFunctions(datafile::CompiledNamesOfRows(kRows, std::size(kRows)));
    datafile::ObjectDef& a = w.AddObject(first);
    a.sprite = 0;
    if (firstHunts) a.OnCollision("obj_other", "txl_Object_obj_hunter_Collision");
    datafile::ObjectDef& b = w.AddObject("obj_other");
    b.sprite = 0;
    b.solid = secondSolid;
    datafile::RoomDef& room = w.AddRoom("rm");
    room.width = width;
    room.height = height;
    for (int i = 0; i < count; ++i) {
        room.Instance(static_cast<int32_t>(Rnd() * width), static_cast<int32_t>(Rnd() * height),
                      i % 10 == 0 ? first : "obj_other");
    }
    MemoryManager_Init();
    QuietConsoles();
    Variable_Global_Init();
    Variable_BuiltIn_Init();
    Runner_RegisterHooks();
    // Sprite 0: a 16 x 16 box.
    const auto box = [] {
        Sprite_FreeAll();
        CSprite* s = Sprite_Get(Sprite_AddNew("spr_box"));
        s->width = s->height = 16;
        s->bboxRight = s->bboxBottom = 15;
        s->frameCount = 1;
        s->collisionKind = SPRITE_COLLISION_BOX;
    };
    return StartWrittenGame(w, kRows, std::size(kRows), box) && CurrentRoom &&
           CurrentRoom->m_active.count == count;
}

void EndGame() {
    Room_FreeAll();
    Runner_ClearPersistent();
    CollisionTrees_Reset();
    ObjectLists_Free();
    Object_FreeAll();
    Sprite_FreeAll();
    GlobalObject_Forget();
    Game_FreeFileImage();
}

struct Motion {
    CInstance* instance;
    float dx, dy;
};

void BM_CollisionStage(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const double scale = std::sqrt(count / 1000.0);
    const int width = static_cast<int>(1280 * scale), height = static_cast<int>(720 * scale);
    if (!StartGame(count, width, height, "obj_hunter", true, false)) {
        state.SkipWithError("the game did not start");
        EndGame();
        return;
    }
    std::vector<Motion> motions;
    for (CInstance* i = CurrentRoom->m_active.first; i; i = i->m_pNext)
        motions.push_back(Motion{i, static_cast<float>(Rnd() * 8 - 4), static_cast<float>(Rnd() * 8 - 4)});
    Runner_CollisionPass();
    g_Hits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (Motion& m : motions) {
            float x = m.instance->i_x + m.dx, y = m.instance->i_y + m.dy;
            if (x < 0 || x > width) m.dx = -m.dx;
            if (y < 0 || y > height) m.dy = -m.dy;
            m.instance->SetPosition(x, y);
        }
        state.ResumeTiming();
        Runner_CollisionPass();
    }
    state.counters["per_instance"] =
        benchmark::Counter(static_cast<double>(count),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["hits_per_frame"] =
        benchmark::Counter(static_cast<double>(g_Hits) / static_cast<double>(state.iterations()));
    EndGame();
}
BENCHMARK(BM_CollisionStage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_MpPotentialStep(benchmark::State& state) {
    constexpr int kCount = 1000;
    if (!StartGame(kCount, 1280, 720, "obj_wall", false, false)) {
        state.SkipWithError("the game did not start");
        EndGame();
        return;
    }
    // Every tenth instance (obj_wall) is made solid; the others walk to the opposite side of the
    // room and back.
    struct Walker {
        CInstance* instance;
        double goalX, goalY, homeX, homeY;
    };
    std::vector<Walker> walkers;
    for (CInstance* i = CurrentRoom->m_active.first; i; i = i->m_pNext) {
        if (i->i_objectindex == 0) {
            i->m_Instflags |= INSTFLAG_SOLID;
            i->MarkBBoxDirty();
        } else {
            walkers.push_back(Walker{i, 1280.0 - i->i_x, 720.0 - i->i_y, i->i_x, i->i_y});
        }
    }
    BuiltinFunction step = nullptr;
    Function_GetInfo(Function_Find("mp_potential_step"), nullptr, &step, nullptr);
    if (!step) {
        state.SkipWithError("mp_potential_step is not registered");
        EndGame();
        return;
    }
    RValue args[4];
    RValue_InitReal(&args[2], 4);
    RValue_InitReal(&args[3], 0);
    ScopedRValue result;
    size_t next = 0;
    for (auto _ : state) {
        Walker& w = walkers[next];
        RValue_InitReal(&args[0], w.goalX);
        RValue_InitReal(&args[1], w.goalY);
        step(result, w.instance, w.instance, 4, args);
        if (result.val == 1) {
            std::swap(w.goalX, w.homeX);
            std::swap(w.goalY, w.homeY);
        }
        if (++next == walkers.size()) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
    EndGame();
}
BENCHMARK(BM_MpPotentialStep)->Unit(benchmark::kNanosecond);

} // namespace
