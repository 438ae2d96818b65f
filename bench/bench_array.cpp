// Array figures: indexed writes that grow the array, element reads, and the copy-on-write copy.
#include <benchmark/benchmark.h>

#include "runtime/array.h"
#include "runtime/array_element.h"
#include "runtime/object_base.h"

namespace {

constexpr int32_t kElements = 10000;

void MakeNumbers(RValue* v, int32_t count) {
    v->pArray = Array_Create();
    v->flags = 0;
    v->kind = VALUE_ARRAY;
    Array_SetLength(v->pArray, count);
    for (int32_t i = 0; i < count; ++i) RValue_InitReal(&v->pArray->items[i], i);
}

// Writes elements 0 .. 9,999 of an emptied array, one growth per write; argument 1 sets the
// grow-by-half flag (the appending built-ins' growth), 0 grows exactly.
void BM_ArrayWriteWithGrowth(benchmark::State& state) {
    ScopedRValue v;
    MakeNumbers(&v, 0);
    if (state.range(0)) v.pArray->flags |= ARRAY_FLAG_GROW_BY_HALF;
    RValue value;
    RValue_InitReal(&value, 1);
    value.flags = 0;
    for (auto _ : state) {
        Array_SetLength(v.pArray, 0);
        for (int32_t i = 0; i < kElements; ++i) Array_SetElement(&v, &value, nullptr, i);
        benchmark::DoNotOptimize(v.pArray->items);
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_ArrayWriteWithGrowth)->Arg(0)->Arg(1);

// Compiled code's appends (a[i] = v for i = 0, 1, 2 ...) into an array emptied down to no storage
// (untimed), so every pass grows it from nothing on the main thread alone, with no collector
// between passes; the argument is the number of elements.
void BM_ArrayAppendCompiled(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    ScopedRValue v;
    MakeNumbers(&v, 0);
    for (auto _ : state) {
        state.PauseTiming();
        Array_SetLength(v.pArray, 0);
        state.ResumeTiming();
        for (int32_t i = 0; i < count; ++i) {
            RValue value;
            RValue_InitReal(&value, i * 0.5);
            if (!Array_TryStoreInPlace(&v, &value, i)) Array_SetElement(&v, &value, nullptr, i);
        }
        benchmark::DoNotOptimize(v.pArray->items);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ArrayAppendCompiled)->Arg(10000)->Arg(1000000);

// Compiled-code reads: a raw element pointer per read.
void BM_ArrayReadCompiled(benchmark::State& state) {
    ScopedRValue v;
    MakeNumbers(&v, kElements);
    for (auto _ : state) {
        double sum = 0;
        for (int32_t i = 0; i < kElements; ++i) sum += RValue_ArrayElement(&v, i)->val;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_ArrayReadCompiled);

// Runtime reads: each element copied out as the bytecode machine and the built-ins read it.
void BM_ArrayReadIndexValue(benchmark::State& state) {
    ScopedRValue v, out;
    MakeNumbers(&v, kElements);
    for (auto _ : state) {
        double sum = 0;
        for (int32_t i = 0; i < kElements; ++i) {
            Array_IndexValue(&out, &v, nullptr, i, false, false);
            sum += out.val;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_ArrayReadIndexValue);

// One write through a foreign owner into a shared 10,000-element array: the whole copy. The copy
// is freed the way the collector frees a dead wrapper, so memory stays flat.
void BM_ArrayCopyOnWrite(benchmark::State& state) {
    g_ArrayCopyOnWrite = true;
    ScopedRValue first;
    MakeNumbers(&first, kElements);
    first.pArray->ownerStamp = 1;
    RValueArray* shared = first.pArray;
    g_CurrentArrayOwner = 2;
    for (auto _ : state) {
        ScopedRValue second;
        RValue_CopyInit(&second, &first);
        RValue* element = Array_ElementForWrite(&second, 0);
        RValue_AssignReal(element, 5);
        benchmark::DoNotOptimize(second.pArray);
        RValueArray* copy = second.pArray;
        second.pArray = shared; // the scope's release gives back the count the copy took over
        ++shared->refCount;
        copy->wrapper->Free(false);
    }
    g_CurrentArrayOwner = 0;
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_ArrayCopyOnWrite);

} // namespace
