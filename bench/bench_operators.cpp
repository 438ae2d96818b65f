// The operator path compiled scripts take for every expression.
#include <benchmark/benchmark.h>

#include "runtime/operators.h"
#include "runtime/string_record.h"

namespace {

RValue Real(double d) {
    RValue v{};
    RValue_InitReal(&v, d);
    return v;
}
RValue Int32(int32_t i) {
    RValue v{};
    RValue_InitInt32(&v, i);
    return v;
}

void BM_AddNumbers(benchmark::State& state) {
    RValue a = Real(1.5), b = Real(0.25), result{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(&a);
        RValue_OpAdd(&result, &a, &b);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_AddNumbers);

void BM_AddInt32(benchmark::State& state) { // the out-of-line path
    RValue a = Int32(7), b = Int32(3), result{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(&a);
        RValue_OpAdd(&result, &a, &b);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_AddInt32);

void BM_LessNumbers(benchmark::State& state) {
    RValue a = Real(1.5), b = Real(2.5);
    for (auto _ : state) {
        benchmark::DoNotOptimize(&a);
        benchmark::DoNotOptimize(RValue_OpLess(&a, &b));
    }
}
BENCHMARK(BM_LessNumbers);

void BM_EqualNumberInt32(benchmark::State& state) { // the table dispatch
    RValue a = Real(3), b = Int32(3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(&a);
        benchmark::DoNotOptimize(RValue_OpEqual(&a, &b));
    }
}
BENCHMARK(BM_EqualNumberInt32);

// result = a + b with a 16-byte and a growing text: a new record each time.
void BM_ConcatStrings(benchmark::State& state) {
    ScopedRValue a, b;
    RValue_SetString(&a, "The quick brown ");
    RValue_SetString(&b, "fox");
    for (auto _ : state) {
        ScopedRValue result;
        RValue_OpAdd(&result, &a, &b);
        benchmark::DoNotOptimize(result.pString);
    }
}
BENCHMARK(BM_ConcatStrings);

void BM_AppendInLoop(benchmark::State& state) { // s += "x", 1,000 times
    ScopedRValue piece;
    RValue_SetString(&piece, "x");
    for (auto _ : state) {
        ScopedRValue s;
        RValue_SetString(&s, "");
        for (int i = 0; i < 1000; ++i) RValue_OpAddAssign(&s, &piece);
        benchmark::DoNotOptimize(s.pString);
    }
}
BENCHMARK(BM_AppendInLoop);

} // namespace
