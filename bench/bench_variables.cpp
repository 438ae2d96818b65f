// Variable-access figures: a variable by id on a struct of 8 and of 64 variables, a built-in
// instance variable, a global. One line per figure; scripts/bench.sh runs this with the others.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "base/memory_manager.h"
#include "runtime/array.h"
#include "runtime/builtin_variables.h"
#include "runtime/global_object.h"
#include "runtime/object_base.h"
#include "runtime/object_table.h"
#include "runtime/variable_access.h"
#include "runtime/variable_names.h"
#include "world/instance.h"
#include "world/variable_builtin.h"

namespace {

struct World {
    World() {
        MemoryManager_Init();
        Code_Variable_Init(0, 256, 0);
        Variable_Global_Init();
        Variable_BuiltIn_Init();
        GlobalObject_Create(64);
        instance = new CInstance(0, 0, 100001, -1, false);
    }
    CInstance* instance;
};

World& TheWorld() {
    static World* world = new World();
    return *world;
}

// A struct holding `count` number variables; the id of its last one.
BRObjectBase* MakeStruct(int count, int32_t* lastId) {
    TheWorld();
    BRObjectBase* s = BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT);
    char name[32];
    for (int i = 0; i < count; ++i) {
        snprintf(name, sizeof name, "field_%d", i);
        *lastId = Variable_IdForName(name);
        s->AddReal(*lastId, i, 0);
    }
    GlobalObjectContainer_Add(s);
    return s;
}

void BM_StructRead(benchmark::State& state) {
    int32_t id = 0;
    BRObjectBase* s = MakeStruct(static_cast<int>(state.range(0)), &id);
    ScopedRValue out;
    for (auto _ : state) {
        Variable_GetValue(s, id, ARRAY_INDEX_WHOLE, &out, false);
        benchmark::DoNotOptimize(out.val);
    }
}
BENCHMARK(BM_StructRead)->Arg(8)->Arg(64);

void BM_StructWrite(benchmark::State& state) {
    int32_t id = 0;
    BRObjectBase* s = MakeStruct(static_cast<int>(state.range(0)), &id);
    RValue value;
    RValue_InitReal(&value, 0);
    value.flags = 0;
    for (auto _ : state) {
        value.val += 1;
        s->SetVariable(id, ARRAY_INDEX_WHOLE, &value);
    }
    benchmark::DoNotOptimize(s->FindVar(id)->val);
}
BENCHMARK(BM_StructWrite)->Arg(8)->Arg(64);

void BM_BuiltinInstanceRead(benchmark::State& state) {
    CInstance* a = TheWorld().instance;
    const int32_t x = BuiltinVariable_FindIndex("x");
    ScopedRValue out;
    for (auto _ : state) {
        Variable_GetValue(a, x, ARRAY_INDEX_WHOLE, &out, false);
        benchmark::DoNotOptimize(out.val);
    }
}
BENCHMARK(BM_BuiltinInstanceRead);

void BM_BuiltinInstanceWrite(benchmark::State& state) {
    CInstance* a = TheWorld().instance;
    const int32_t x = BuiltinVariable_FindIndex("x");
    RValue value;
    RValue_InitReal(&value, 0);
    value.flags = 0;
    for (auto _ : state) {
        value.val += 1;
        a->SetVariable(x, ARRAY_INDEX_WHOLE, &value);
    }
    benchmark::DoNotOptimize(a->i_x);
}
BENCHMARK(BM_BuiltinInstanceWrite);

void BM_GlobalRead(benchmark::State& state) {
    TheWorld();
    const int32_t id = Variable_IdForName("global_score");
    RValue value;
    RValue_InitReal(&value, 5);
    value.flags = 0;
    Variable_Global_Set(id, ARRAY_INDEX_WHOLE, &value);
    ScopedRValue out;
    for (auto _ : state) {
        Variable_Global_Get(id, ARRAY_INDEX_WHOLE, &out, false);
        benchmark::DoNotOptimize(out.val);
    }
}
BENCHMARK(BM_GlobalRead);

void BM_GlobalWrite(benchmark::State& state) {
    TheWorld();
    const int32_t id = Variable_IdForName("global_lives");
    RValue value;
    RValue_InitReal(&value, 0);
    value.flags = 0;
    for (auto _ : state) {
        value.val += 1;
        Variable_Global_Set(id, ARRAY_INDEX_WHOLE, &value);
    }
    benchmark::DoNotOptimize(value.val);
}
BENCHMARK(BM_GlobalWrite);

} // namespace
