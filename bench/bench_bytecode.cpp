// Byte-code machine figures: an in-place script call with 2 arguments (next to the same call of a
// compiled script) and a local store and load (pop, push.l). The byte code is written with the
// data-file writer and loaded as a game run without compiled code; each execution runs 1000 of the
// measured sequences in a row. One line per figure; scripts/bench.sh runs this with the others.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "datafile/bytecode_assembler.h"
#include "runner/console.h"
#include "runner/functions/function_registry.h"
#include "runner/load_game.h"
#include "runner/scripts/script.h"
#include "runner/vm_services.h"
#include "runtime/builtin_variables.h"
#include "runtime/bytecode/vm.h"
#include "runtime/code_entry.h"
#include "runtime/global_object.h"
#include "runtime/js_object.h"
#include "runtime/memory_manager.h"
#include "runtime/object_base.h"
#include "runtime/txl/txl.h"
#include "world/variable_builtin.h"

namespace bc = datafile::bc;

namespace {

constexpr int kRepeat = 1000;

// The loaded game: one row of calls, one row of local stores and loads.
struct Game {
    int32_t callRow = -1;
    int32_t localRow = -1;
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
        Runner_RegisterVMServices();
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

        const std::vector<uint8_t> bytes = w.Build();
        auto* image = static_cast<uint8_t*>(MemMgr_Alloc(bytes.size() + 128));
        memcpy(image, bytes.data(), bytes.size());
        if (!RunnerLoadGameImage(image, static_cast<int64_t>(bytes.size()), "bench_bytecode.win") ||
            !Runner_HeaderPass(Game_FileImage(), Game_FileSize()) || !LoadGameData() || !Script_Prepare()) {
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
