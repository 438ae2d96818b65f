// Value-layer figures: copy and release, assignment, the text form, and value records; the random
// generator's state snapshot and debug references.
//  random_state_save_restore_ns: one RandomState_Save and one RandomState_Restore (rollback keeps
//    the generator with each saved frame);
//  ref_create_ns: one ref_create of a struct's variable by name (a table record with its weak
//    reference to the owner).
// One line per figure; scripts/bench.sh runs this with the other bench binaries.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "base/memory_manager.h"
#include "base/random.h"
#include "draw/debug_functions.h"
#include "io/buffer.h"
#include "io/value_record.h"
#include "runtime/array.h"
#include "runtime/collector.h"
#include "runtime/js_object.h"
#include "runtime/object_base.h"
#include "runtime/ref_type.h"
#include "runtime/string_record.h"
#include "runtime/text_form.h"
#include "runtime/value.h"
#include "ui/ui_hooks.h"

namespace {

constexpr int32_t kMixedLength = 10000;

// 10,000 elements cycling through numbers, strings, int32, int64, bools, refs and undefined, with
// a small nested array every 100th element.
void MakeMixedArray(RValue* out) {
    RValueArray* array = Array_Create();
    Array_SetLength(array, kMixedLength);
    out->pArray = array;
    out->kind = VALUE_ARRAY;
    out->flags = 0;
    char text[32];
    for (int32_t i = 0; i < kMixedLength; ++i) {
        RValue* item = &array->items[i];
        item->flags = 0;
        if (i % 100 == 99) {
            RValueArray* inner = Array_Create();
            Array_SetLength(inner, 2);
            RValue_InitReal(&inner->items[0], i);
            inner->items[0].flags = 0;
            RValue_InitReal(&inner->items[1], 0);
            inner->items[1].flags = 0;
            RValue_SetString(&inner->items[1], "nested");
            item->pArray = inner;
            item->kind = VALUE_ARRAY;
            continue;
        }
        switch (i % 7) {
        case 0:
            RValue_InitReal(item, i * 0.5);
            break;
        case 1:
            snprintf(text, sizeof text, "item %d", i);
            RValue_InitReal(item, 0);
            RValue_SetString(item, text);
            break;
        case 2:
            RValue_InitInt32(item, -i);
            break;
        case 3:
            RValue_InitInt64(item, static_cast<int64_t>(i) << 33);
            break;
        case 4:
            RValue_InitBool(item, static_cast<uint8_t>(i & 1));
            break;
        case 5:
            RValue_InitRefValue(item, REFTYPE_SPRITE, i);
            break;
        default:
            RValue_InitUndefined(item);
            break;
        }
    }
}

// Gives back what a deserialised tree holds (strings and element storage); the array records
// themselves wait for the collector.
void DropTree(RValue* v) {
    if (v->kind == VALUE_ARRAY && v->pArray != nullptr) {
        RValueArray* array = v->pArray;
        for (int32_t i = 0; i < array->length; ++i) DropTree(&array->items[i]);
        Array_SetLength(array, 0);
    }
    RValue_Release(v);
    RValue_InitUndefined(v);
}

void BM_StringCopyRelease(benchmark::State& state) {
    ScopedRValue source;
    RValue_SetString(&source, "a string value");
    for (auto _ : state) {
        RValue copy;
        RValue_CopyInit(&copy, &source);
        benchmark::DoNotOptimize(copy.pString);
        RValue_Release(&copy);
    }
}
BENCHMARK(BM_StringCopyRelease);

void BM_AssignNumber(benchmark::State& state) {
    ScopedRValue target;
    RValue source;
    RValue_InitReal(&source, 1.25);
    source.flags = 0;
    for (auto _ : state) {
        RValue_Assign(&target, &source);
        benchmark::DoNotOptimize(target.val);
    }
}
BENCHMARK(BM_AssignNumber);

void AppendTextLoop(benchmark::State& state, const RValue* value) {
    size_t capacity = 256;
    char* start = static_cast<char*>(MemMgr_Alloc(capacity));
    for (auto _ : state) {
        char* position = start;
        RValue_AppendText(&position, &start, &capacity, value);
        benchmark::DoNotOptimize(position);
    }
    MemMgr_Free(start);
}

void BM_AppendTextNumber(benchmark::State& state) {
    RValue number;
    RValue_InitReal(&number, 12345.678);
    number.flags = 0;
    AppendTextLoop(state, &number);
}
BENCHMARK(BM_AppendTextNumber);

void BM_AppendTextString(benchmark::State& state) {
    ScopedRValue text;
    RValue_SetString(&text, "a string of some thirty characters");
    AppendTextLoop(state, &text);
}
BENCHMARK(BM_AppendTextString);

void BM_SerialiseMixedArray(benchmark::State& state) {
    ScopedRValue array;
    MakeMixedArray(&array);
    Buffer_Standard buffer(1 << 20, BUFFER_GROW, 1);
    for (auto _ : state) {
        buffer.Seek(0, 0);
        RValue_Serialise(&array, &buffer);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * buffer.position);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kMixedLength);
}
BENCHMARK(BM_SerialiseMixedArray);

void BM_DeserialiseMixedArray(benchmark::State& state) {
    ScopedRValue array;
    MakeMixedArray(&array);
    Buffer_Standard buffer(1 << 20, BUFFER_GROW, 1);
    RValue_Serialise(&array, &buffer);
    uint32_t bytes = buffer.position;
    for (auto _ : state) {
        buffer.Seek(0, 0);
        RValue back;
        if (!RValue_Deserialise(&back, &buffer)) state.SkipWithError(ValueRecord_LastError());
        state.PauseTiming();
        DropTree(&back);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kMixedLength);
}
BENCHMARK(BM_DeserialiseMixedArray);

void BM_RandomStateSaveRestore(benchmark::State& state) {
    Random_SetSeed(12345);
    RandomStateSnapshot snapshot;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        RandomState_Save(&snapshot);
        benchmark::DoNotOptimize(snapshot);
        RandomState_Restore(&snapshot);
        benchmark::ClobberMemory();
    }
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["random_state_save_restore_ns"] = ns / double(state.iterations());
}
BENCHMARK(BM_RandomStateSaveRestore);

void BM_RefCreate(benchmark::State& state) {
    UI_RegisterHooks();
    // Sixteen owners with sixteen references each per batch: an owner keeps the weak references
    // that point to it, so the table and the owners are let go (untimed) after every batch.
    constexpr int32_t kOwners = 16;
    constexpr int64_t kBatch = kOwners * 16;
    RValue args[kOwners][2];
    auto makeOwners = [&] {
        for (auto& a : args) {
            BRObjectBase* owner = JS_NewObject();
            GlobalObjectContainer_Add(owner);
            RValue_InitObject(&a[0], owner);
            a[0].flags = 0;
            RValue_InitUndefined(&a[1]);
            a[1].flags = 0;
            RValue_SetString(&a[1], "hp");
        }
    };
    auto dropOwners = [&] {
        UI_Free();
        for (auto& a : args) {
            GlobalObjectContainer_Remove(a[0].pObj);
            RValue_Release(&a[1]);
        }
        GC_FullCollect();
    };
    makeOwners();
    double ns = 0;
    int64_t inBatch = 0;
    auto batchStart = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ScopedRValue result;
        F_RefCreate(result, nullptr, nullptr, 2, args[inBatch % kOwners]);
        benchmark::DoNotOptimize(result.v64);
        if (++inBatch == kBatch) {
            ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - batchStart)
                      .count();
            state.PauseTiming();
            dropOwners();
            makeOwners();
            inBatch = 0;
            state.ResumeTiming();
            batchStart = std::chrono::steady_clock::now();
        }
    }
    ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - batchStart).count();
    state.counters["ref_create_ns"] = ns / double(state.iterations());
    dropOwners();
}
BENCHMARK(BM_RefCreate);

} // namespace
