// One frame's step stages (Runner_Update) over a room of 1,000 and 10,000 instances whose Step
// event, written in the authoring layer, reads and writes three variables. Every other stage runs
// too but has no object listed for it, so the figure is the step's fixed cost plus the Step pass.
// The per-instance figure is the frame's time divided by the instance count.
//
// Two stages alone, in microseconds per step:
//   - the timeline stage with 1,000 instances running a looping timeline of a moment every 10
//     steps (a tenth of them run a moment in each step);
//   - the time-source stage with 1,000 active sources under the game root, idle (their period is
//     an hour) or firing every step (a compiled script that counts).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "base/memory_manager.h"
#include "bench_game.h"
#include "datafile/datafile_writer.h"
#include "runner/load_game.h"
#include "runner/room_change.h"
#include "runner/runner_hooks.h"
#include "runner/step/update.h"
#include "runner/time_source/time_source.h"
#include "runner/time_source/time_source_tree.h"
#include "runner/timeline/timeline_run.h"
#include "runner/timeline/timeline_table.h"
#include "runtime/builtin_variables.h"
#include "runtime/functions/compiled_binding.h"
#include "runtime/global_object.h"
#include "runtime/txl/txl.h"
#include "world/collision_lists.h"
#include "world/event/event_object_lists.h"
#include "world/object_type.h"
#include "world/persistent_instances.h"
#include "world/room.h"
#include "world/room_table.h"
#include "world/variable_builtin.h"

namespace {

TXL_VAR(hp);
TXL_VAR(energy);
TXL_VAR(score);

TXL_EVENT(obj_bench, Create_0) {
    TXL_ENTER_EVENT(obj_bench, Create_0);
    c.Self(v_hp) = 100;
    c.Self(v_energy) = 0;
    c.Self(v_score) = 0;
}

// hp -= 1; energy = hp * 2; score += energy;
TXL_EVENT(obj_bench, Step_0) {
    TXL_ENTER_EVENT(obj_bench, Step_0);
    c.Self(v_hp) -= 1;
    c.Self(v_energy) = c.Self(v_hp).Get() * 2;
    c.Self(v_score) += c.Self(v_energy).Get();
}

TXL_VAR(timeline_index);
TXL_VAR(timeline_running);
TXL_VAR(timeline_loop);
TXL_VAR(timeline_position);

// Runs its timeline from a different place each, so the moments spread over the steps.
TXL_EVENT(obj_timed, Create_0) {
    TXL_ENTER_EVENT(obj_timed, Create_0);
    static int next = 0;
    c.Self(v_score) = 0;
    c.Self(v_timeline_index) = 0;
    c.Self(v_timeline_position) = next++ % 100;
    c.Self(v_timeline_loop) = true;
    c.Self(v_timeline_running) = true;
}

// score += 1;
TXL_EVENT(tl_bench, Moment) {
    TXL_ENTER_EVENT(tl_bench, Moment);
    c.Self(v_score) += 1;
}

int64_t g_Ticks = 0;
TXL_SCRIPT(scr_bench_tick) {
    TXL_ENTER(scr_bench_tick);
    ++g_Ticks;
    return result;
}

const CompiledFunctionEntry kRows[] = {TXL_ROW(txl_Object_obj_bench_Create_0) TXL_ROW(
    txl_Object_obj_bench_Step_0) TXL_ROW(txl_Object_obj_timed_Create_0) TXL_ROW(txl_Object_tl_bench_Moment)
                                           TXL_ROW(txl_Script_scr_bench_tick)};

// Writes, loads and starts a game whose one room holds `count` instances of the object -> false on
// failure. The game also has the timeline of obj_timed and the script scr_bench_tick (100000).
bool StartGame(int count, const char* object = "obj_bench") {
    datafile::DataFileWriter w;
    w.SetCompiledFunctions(datafile::CompiledNamesOfRows(kRows, std::size(kRows)));
    w.AddScript("scr_bench_tick");
    datafile::TimelineDef& timeline = w.AddTimeline("tl_bench");
    for (int32_t time = 0; time < 100; time += 10) timeline.Moment(time, "txl_Object_tl_bench_Moment");
    w.AddObject("obj_bench")
        .On(datafile::kEventCreate, 0, "txl_Object_obj_bench_Create_0")
        .On(datafile::kEventStep, 0, "txl_Object_obj_bench_Step_0");
    w.AddObject("obj_timed").On(datafile::kEventCreate, 0, "txl_Object_obj_timed_Create_0");
    datafile::RoomDef& room = w.AddRoom("rm");
    room.width = room.height = 1 << 20; // nobody leaves it
    for (int i = 0; i < count; ++i) room.Instance(i % 1000, i / 1000, object);
    Runner_RegisterHooks();
    return StartWrittenGame(w, kRows, std::size(kRows)) && CurrentRoom &&
           CurrentRoom->m_active.count == count;
}

void EndGame() {
    Room_FreeAll();
    Runner_ClearPersistent();
    CollisionTrees_Reset();
    ObjectLists_Free();
    Object_FreeAll();
    GlobalObject_Forget();
    TimeLine_Free();
    Game_FreeFileImage();
}

void Setup() {
    MemoryManager_Init();
    QuietConsoles();
    Variable_Global_Init();
    Variable_BuiltIn_Init();
}

void BM_StepStages(benchmark::State& state) {
    Setup();
    const int count = static_cast<int>(state.range(0));
    if (!StartGame(count)) {
        state.SkipWithError("the game did not start");
        EndGame();
        return;
    }
    for (auto _ : state) Runner_Update();
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["per_instance"] =
        benchmark::Counter(static_cast<double>(count),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    EndGame();
}
BENCHMARK(BM_StepStages)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

void BM_TimelineStage(benchmark::State& state) {
    Setup();
    if (!StartGame(1000, "obj_timed")) {
        state.SkipWithError("the game did not start");
        EndGame();
        return;
    }
    for (auto _ : state) ProcessTimelines();
    EndGame();
}
BENCHMARK(BM_TimelineStage)->Unit(benchmark::kMicrosecond);

// Argument: 0 idle sources, 1 sources firing every step.
void BM_TimeSourceStage(benchmark::State& state) {
    Setup();
    TimeSource_Init();
    if (!StartGame(0)) {
        state.SkipWithError("the game did not start");
        EndGame();
        return;
    }
    const bool firing = state.range(0) != 0;
    CStatefulTimeSource* root = TimeSource_GameRoot();
    RValue callback;
    RValue_InitReal(&callback, 100000); // scr_bench_tick
    for (int i = 0; i < 1000; ++i) {
        auto* source = new CConfigurableTimeSource(TIME_SOURCE_CONFIGURABLE, TimeSource_NextId(), root);
        root->AddChild(source);
        if (firing)
            source->Configure(1, TIME_SOURCE_FRAMES, callback, nullptr, -1, 1);
        else
            source->Configure(3600, TIME_SOURCE_SECONDS, callback, nullptr, -1, 1);
        source->Start();
    }
    g_Ticks = 0;
    for (auto _ : state) TimeSource_ProcessStep(16667);
    if (firing && g_Ticks != static_cast<int64_t>(state.iterations()) * 1000)
        state.SkipWithError("missed calls");
    TimeSource_Free();
    EndGame();
}
BENCHMARK(BM_TimeSourceStage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
