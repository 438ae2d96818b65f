// One frame's step stages (Runner_Update) over a room of 1,000 and 10,000 instances whose Step
// event, written in the authoring layer, reads and writes three variables. Every other stage runs
// too but has no object listed for it, so the figure is the step's fixed cost plus the Step pass.
// The per-instance figure is the frame's time divided by the instance count.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/memory_manager.h"
#include "datafile/datafile_writer.h"
#include "runner/load_game.h"
#include "runner/room_change.h"
#include "runner/runner_hooks.h"
#include "runner/step/update.h"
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

const CompiledFunctionEntry kRows[] = {TXL_ROW(txl_Object_obj_bench_Create_0)
                                           TXL_ROW(txl_Object_obj_bench_Step_0)};

void Quiet() {
    static DummyConsole quiet;
    g_pErrorConsole = &quiet;
    g_pDebugConsole = &quiet;
    g_pStartupConsole = &quiet;
}

// Writes, loads and starts a game whose one room holds `count` instances -> false on failure.
bool StartGame(int count) {
    datafile::DataFileWriter w;
    w.SetCompiledFunctions(datafile::CompiledNamesOfRows(kRows, std::size(kRows)));
    w.AddObject("obj_bench")
        .On(datafile::kEventCreate, 0, "txl_Object_obj_bench_Create_0")
        .On(datafile::kEventStep, 0, "txl_Object_obj_bench_Step_0");
    datafile::RoomDef& room = w.AddRoom("rm");
    room.width = room.height = 1 << 20; // nobody leaves it
    for (int i = 0; i < count; ++i) room.Instance(i % 1000, i / 1000, "obj_bench");
    const std::vector<uint8_t> bytes = w.Build();
    char folder[] = "/tmp/skarrow_bench_step_XXXXXX";
    const std::string file = std::string(mkdtemp(folder)) + "/data.win";
    FILE* out = fopen(file.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), out);
    fclose(out);

    Runner_RegisterHooks();
    Runner_SetCompiledCode(txl::MakeDescriptor(kRows, static_cast<int32_t>(std::size(kRows))));
    const bool ok = RunnerLoadGame(file.c_str()) && Runner_HeaderPass(Game_FileImage(), Game_FileSize()) &&
                    LoadGameData() && PrepareGame() && Runner_GameStart(false);
    unlink(file.c_str());
    rmdir(folder);
    return ok && CurrentRoom && CurrentRoom->m_active.count == count;
}

void EndGame() {
    Room_FreeAll();
    Runner_ClearPersistent();
    CollisionTrees_Reset();
    ObjectLists_Free();
    Object_FreeAll();
    GlobalObject_Forget();
    Game_FreeFileImage();
}

void BM_StepStages(benchmark::State& state) {
    MemoryManager_Init();
    Quiet();
    Variable_Global_Init();
    Variable_BuiltIn_Init();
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
