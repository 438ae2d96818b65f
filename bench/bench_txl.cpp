// Compiled scripts written in the authoring layer.
#include <benchmark/benchmark.h>

#include "base/memory_manager.h"
#include "runtime/txl/txl.h"

namespace {

TXL_SCRIPT(bench_add) {
    TXL_ENTER(bench_add);
    return c.Return(result, c.Arg(0) + c.Arg(1));
}

TXL_SCRIPT(bench_caller) {
    TXL_ENTER(bench_caller);
    return c.Return(result, c.CallScript(txl_Script_bench_add, 2, c.Arg(0), 1));
}

void BM_ScriptCallsScript(benchmark::State& state) {
    MemoryManager_Init();
    txl::Value x = 41;
    RValue* args[] = {&x};
    for (auto _ : state) {
        txl::Value result;
        txl_Script_bench_caller(nullptr, nullptr, result, 1, args);
        benchmark::DoNotOptimize(result.val);
    }
}
BENCHMARK(BM_ScriptCallsScript);

} // namespace
