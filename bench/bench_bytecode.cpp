// Byte-code machine figures: an in-place script call with 2 arguments (next to the same call of a
// compiled script), a local store and load (pop, push.l), a loop counting a local to 1,000,000
// (push.l, add, pop, set, bf: per instruction), the concatenation of two 16-character texts, and a
// with block over the 1,000 instances of a room (per visited instance). The byte code is written
// with the data-file writer and loaded as a game run without compiled code; except for the loop and
// the with block, each execution runs 1000 of the measured sequences in a row. One line per figure;
// scripts/bench.sh runs this with the others.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/memory_manager.h"
#include "datafile/bytecode_assembler.h"
#include "runner/load_game.h"
#include "runner/room_change.h"
#include "runner/runner_hooks.h"
#include "runner/scripts/script_prepare.h"
#include "runtime/builtin_variables.h"
#include "runtime/bytecode/vm.h"
#include "runtime/code_entry.h"
#include "runtime/functions/function_registry.h"
#include "runtime/global_object.h"
#include "runtime/js_object.h"
#include "runtime/object_base.h"
#include "runtime/scripts/script.h"
#include "runtime/txl/txl.h"
#include "world/room.h"
#include "world/variable_builtin.h"

namespace bc = datafile::bc;

namespace {

constexpr int kRepeat = 1000;
constexpr int kLoopCount = 1000000;
constexpr int kLoopInstructions = 8; // per iteration of the counting loop
constexpr int kInstances = 1000;

// The loaded game, its room of kInstances instances started: one row of calls, one of local stores
// and loads, the counting loop, the concatenations and the with block.
struct Game {
    int32_t callRow = -1;
    int32_t localRow = -1;
    int32_t loopRow = -1;
    int32_t concatRow = -1;
    int32_t withRow = -1;
    BRObjectBase* self = nullptr;

    Game() {
        static DummyConsole quiet;
        g_pErrorConsole = &quiet;
        g_pDebugConsole = &quiet;
        g_pStartupConsole = &quiet;
        MemoryManager_Init();
        g_CompiledMode = false;
        Variable_Global_Init();
        Variable_BuiltIn_Init();
        Runner_RegisterHooks();
        VM_Init();

        datafile::DataFileWriter w;
        const int32_t argument0 = BuiltinVariable_InstanceCount + 2;
        bc::Asm pick;
        pick.PushVarId(bc::kArgument, argument0).Ret(bc::V).AddTo(w, "txl_Script_scr_pick", 0, 2);
        w.AddScript("scr_pick");
        bc::Asm calls;
        for (int i = 0; i < kRepeat; ++i)
            calls.PushNumber(2).PushNumber(1).Call("txl_Script_scr_pick", 2).Popz(bc::V);
        callRow = calls.AddTo(w, "gml_calls");
        bc::Asm locals;
        locals.PushNumber(1).PopLocal("a");
        for (int i = 0; i < kRepeat; ++i) locals.PushLocal("a").PopLocal("a");
        localRow = locals.AddTo(w, "gml_locals", 1, 0);

        // i = 0; do { i = i + 1 } until (i >= 1000000)
        bc::Asm loop;
        loop.PushNumber(0).PopLocal("i").Label("top");
        loop.PushLocal("i").PushI(1).Op("add", bc::I, bc::V).PopLocal("i");
        loop.PushLocal("i").PushD(kLoopCount).Op("set", bc::D, bc::V, 5 << 8).Branch("bf", "top");
        loopRow = loop.AddTo(w, "gml_loop", 1, 0);

        const uint32_t left = static_cast<uint32_t>(w.StringIndex("abcdefghijklmnop"));
        const uint32_t right = static_cast<uint32_t>(w.StringIndex("qrstuvwxyz012345"));
        bc::Asm concat;
        for (int i = 0; i < kRepeat; ++i) concat.PushS(left).PushS(right).Op("add", bc::S, bc::S).Popz(bc::S);
        concatRow = concat.AddTo(w, "gml_concat");

        // with (obj_bench) { }: the body is one push and one popz.
        bc::Asm with;
        with.PushInt32(0).PushEnv("end").Label("body").PushI(1).Popz(bc::I).Label("end").PopEnv("body");
        withRow = with.AddTo(w, "gml_with");
        w.AddObject("obj_bench");
        datafile::RoomDef& room = w.AddRoom("rm");
        for (int i = 0; i < kInstances; ++i) room.Instance(i % 100, i / 100, "obj_bench");

        const std::vector<uint8_t> bytes = w.Build();
        auto* image = static_cast<uint8_t*>(MemMgr_Alloc(bytes.size() + 128));
        memcpy(image, bytes.data(), bytes.size());
        if (!RunnerLoadGameImage(image, static_cast<int64_t>(bytes.size()), "bench_bytecode.win") ||
            !Runner_HeaderPass(Game_FileImage(), Game_FileSize()) || !LoadGameData() || !Script_Prepare() ||
            !PrepareGame() || !Runner_GameStart(false) || !CurrentRoom ||
            CurrentRoom->m_active.count != kInstances) {
            fprintf(stderr, "bench_bytecode: the game did not load\n");
            exit(1);
        }
        self = JS_NewObject();
        GlobalObjectContainer_Add(self);
    }
};

Game& TheGame() {
    static Game* game = new Game();
    return *game;
}

void Report(benchmark::State& state, const char* name) {
    state.counters[name] = benchmark::Counter(static_cast<double>(state.iterations()) * kRepeat,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// push 2, push 1, call scr_pick(2 arguments) in place (it pushes argument0 and returns it), popz.
void BM_ByteCodeScriptCall2(benchmark::State& state) {
    Game& game = TheGame();
    CCode code(game.callRow, 0);
    for (auto _ : state) VM_Execute(&code, game.self, game.self, nullptr, nullptr, 0, nullptr);
    Report(state, "s_per_call");
}
BENCHMARK(BM_ByteCodeScriptCall2);

TXL_SCRIPT(bench_pick) {
    TXL_ENTER(bench_pick);
    return c.Return(result, c.Arg(0));
}

TXL_SCRIPT(bench_call_pick) {
    TXL_ENTER(bench_call_pick);
    for (int i = 0; i < kRepeat; ++i) c.CallScript(txl_Script_bench_pick, 2, 1, 2);
    return result;
}

// The same call of a compiled script.
void BM_CompiledScriptCall2(benchmark::State& state) {
    MemoryManager_Init();
    for (auto _ : state) {
        txl::Value result;
        txl_Script_bench_call_pick(nullptr, nullptr, result, 0, nullptr);
        benchmark::DoNotOptimize(result.val);
    }
    Report(state, "s_per_call");
}
BENCHMARK(BM_CompiledScriptCall2);

// push.l a, pop.v.v local a: one local load and one store.
void BM_ByteCodeLocalLoadStore(benchmark::State& state) {
    Game& game = TheGame();
    CCode code(game.localRow, 0);
    for (auto _ : state) VM_Execute(&code, game.self, game.self, nullptr, nullptr, 0, nullptr);
    Report(state, "s_per_load_and_store");
}
BENCHMARK(BM_ByteCodeLocalLoadStore);

} // namespace

namespace {

// i = i + 1 and the loop's test, a million times: ns per instruction.
void BM_ByteCodeCountingLoop(benchmark::State& state) {
    Game& game = TheGame();
    CCode code(game.loopRow, 0);
    for (auto _ : state) VM_Execute(&code, game.self, game.self, nullptr, nullptr, 0, nullptr);
    state.counters["s_per_instruction"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kLoopCount * kLoopInstructions,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ByteCodeCountingLoop)->Unit(benchmark::kMillisecond);

// push.s, push.s, add.s.s, popz.s: two 16-character texts joined into a new record.
void BM_ByteCodeConcatenation(benchmark::State& state) {
    Game& game = TheGame();
    CCode code(game.concatRow, 0);
    for (auto _ : state) VM_Execute(&code, game.self, game.self, nullptr, nullptr, 0, nullptr);
    Report(state, "s_per_concatenation");
}
BENCHMARK(BM_ByteCodeConcatenation);

// with (obj_bench) over the room's 1,000 instances: per visited instance.
void BM_ByteCodeWithBlock(benchmark::State& state) {
    Game& game = TheGame();
    CCode code(game.withRow, 0);
    for (auto _ : state) VM_Execute(&code, game.self, game.self, nullptr, nullptr, 0, nullptr);
    state.counters["s_per_instance"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kInstances,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ByteCodeWithBlock);

} // namespace
