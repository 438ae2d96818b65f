// Call-layer figures: method calls, `new`, a script error caught one frame up, built-in calls by
// number, external_call of an extension library's functions next to a direct call of the same
// exports. One line per figure; scripts/bench.sh runs this with the other bench binaries.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <deque>
#include <string>

#include "base/memory_manager.h"
#include "io/file_read.h"
#include "runner/extension/extension_builtins.h"
#include "runner/functions/function_groups.h"
#include "runtime/calls.h"
#include "runtime/collector.h"
#include "runtime/compiled_code.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/js_object.h"
#include "runtime/script_exception.h"
#include "runtime/script_ref.h"
#include "runtime/scripts/script.h"
#include "runtime/scripts/script_table.h"
#include "runtime/stack_trace.h"
#include "runtime/static_struct.h"

namespace {

struct Frame {
    StackTraceFrame frame;
    explicit Frame(const char* name) : frame{g_StackTraceTop, name, 0} { g_StackTraceTop = &frame; }
    ~Frame() { g_StackTraceTop = frame.next; }
};

RValue& Sum(BRObjectBase*, BRObjectBase*, RValue& result, int32_t argc, RValue** args) {
    Frame frame("txl_Script_sum");
    double sum = 0;
    for (int32_t i = 0; i < argc; ++i) sum += RValue_AsReal(args[i]);
    RValue_AssignReal(&result, sum);
    return result;
}

int32_t g_PointIndex = -1;
BRObjectBase* g_PointStatic = nullptr;

// A constructor of four fields, in the compiled constructor protocol.
RValue& Point(BRObjectBase* self, BRObjectBase*, RValue& result, int32_t argc, RValue** args) {
    Frame frame("txl_Script_Point");
    if (!g_PointStatic) g_PointStatic = Script_GetStaticStruct(g_PointIndex);
    Constructor_Prologue(self, g_PointStatic);
    static const char* const names[4] = {"x", "y", "z", "w"};
    for (int32_t i = 0; i < 4; ++i) self->AddRealByName(names[i], i < argc ? RValue_AsReal(args[i]) : 0, 0);
    return result;
}

RValue& Fails(BRObjectBase*, BRObjectBase*, RValue& result, int32_t, RValue**) {
    Frame frame("txl_Script_fails");
    ReportRuntimeError("benchmark failure");
    return result;
}

void Twice(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    RValue_AssignReal(&result, argc > 0 ? RValue_AsReal(&args[0]) * 2 : 0);
}

// The registry, one script of each kind, and the collector for the figures.
struct World {
    std::deque<std::string> names;
    std::deque<CompiledFunctionEntry> rows;
    int32_t twice = -1;

    World() {
        MemoryManager_Init();
        InitTXLFunctions();
        Function_Add("bench_twice", Twice, 1, true);
        twice = Function_Find("bench_twice");
        Add("sum", Sum, false);
        g_PointIndex = Add("Point", Point, true);
    }
    int32_t Add(const char* name, CompiledScriptFunction function, bool constructor) {
        ScriptTable& t = Scripts();
        const auto index = static_cast<int32_t>(t.scripts.size());
        names.push_back(std::string("txl_Script_") + name);
        rows.push_back(CompiledFunctionEntry{names.back().c_str(), CompiledRow_Script(function), nullptr});
        auto* script = new CScript();
        script->Load(names.back().c_str(), index | (constructor ? static_cast<int32_t>(0x80000000u) : 0));
        script->m_function = &rows.back();
        t.scripts.push_back(script);
        t.names.push_back(names.back());
        t.nameHash.insert_or_assign(names.back(), index);
        return 100000 + index;
    }
};

World& TheWorld() {
    static World* world = new World();
    return *world;
}

// Objects made by the loops are collected every `period` iterations, outside the timing.
void CollectNow(benchmark::State& state, int64_t i, int64_t period) {
    if (i % period != 0) return;
    state.PauseTiming();
    GC_FullCollect();
    state.ResumeTiming();
}

void BM_MethodCall0(benchmark::State& state) {
    TheWorld();
    RValue method;
    Method_Create(&method, Sum, nullptr);
    GlobalObjectContainer_Add(method.pObj);
    RValue result;
    RValue_InitUndefined(&result);
    for (auto _ : state) {
        Method_Call(nullptr, nullptr, result, 0, method, nullptr);
        benchmark::DoNotOptimize(result.val);
    }
    GlobalObjectContainer_Remove(method.pObj);
}
BENCHMARK(BM_MethodCall0);

void BM_MethodCall3(benchmark::State& state) {
    TheWorld();
    RValue method;
    Method_Create(&method, Sum, nullptr);
    GlobalObjectContainer_Add(method.pObj);
    RValue args[3];
    for (int i = 0; i < 3; ++i) RValue_InitReal(&args[i], i + 1);
    RValue* pointers[3] = {&args[0], &args[1], &args[2]};
    RValue result;
    RValue_InitUndefined(&result);
    for (auto _ : state) {
        Method_Call(nullptr, nullptr, result, 3, method, pointers);
        benchmark::DoNotOptimize(result.val);
    }
    GlobalObjectContainer_Remove(method.pObj);
}
BENCHMARK(BM_MethodCall3);

void BM_NewWithFourFields(benchmark::State& state) {
    TheWorld();
    RValue args[5];
    RValue_InitReal(&args[0], g_PointIndex);
    for (int i = 1; i < 5; ++i) RValue_InitReal(&args[i], i);
    RValue result;
    RValue_InitUndefined(&result);
    int64_t i = 0;
    for (auto _ : state) {
        F_NewTXLObject(result, nullptr, nullptr, 5, args);
        benchmark::DoNotOptimize(result.pObj);
        RValue_AssignUndefined(&result);
        CollectNow(state, ++i, 20000);
    }
}
BENCHMARK(BM_NewWithFourFields);

void BM_ThrowCaughtOneFrameUp(benchmark::State& state) {
    TheWorld();
    RValue caught;
    RValue_InitUndefined(&caught);
    int64_t i = 0;
    for (auto _ : state) {
        Frame frame("txl_Script_catcher");
        ScriptTryScope tryScope;
        try {
            RValue result;
            RValue_InitUndefined(&result);
            Fails(nullptr, nullptr, result, 0, nullptr);
        } catch (const BRTXLException& e) {
            tryScope.Catch(e, &caught);
        }
        benchmark::DoNotOptimize(caught.pObj);
        RValue_AssignUndefined(&caught);
        CollectNow(state, ++i, 5000);
    }
}
BENCHMARK(BM_ThrowCaughtOneFrameUp);

void BM_BuiltinCallByIndex(benchmark::State& state) {
    const int32_t index = TheWorld().twice;
    RValue argument;
    RValue_InitReal(&argument, 21);
    RValue* pointer = &argument;
    RValue result;
    RValue_InitUndefined(&result);
    for (auto _ : state) {
        Builtin_CallByIndex(nullptr, nullptr, result, 1, index, &pointer);
        benchmark::DoNotOptimize(result.val);
    }
}
BENCHMARK(BM_BuiltinCallByIndex);

#ifdef SKARROW_TEST_EXTENSION_DIR
// The test library's (double, double) and (string) exports, defined through external_define.
struct ExternalFunctions {
    double add = -1;
    double echo = -1;
    double (*directAdd)(double, double) = nullptr;
    const char* (*directEcho)(const char*) = nullptr;

    ExternalFunctions() {
        TheWorld();
        SaveArea_SetRoot(SKARROW_TEST_EXTENSION_DIR);
        add = Define("ext_add", 2, 0, 0);
        echo = Define("ext_echo", 1, 1, 1);
        void* library =
            dlopen(SKARROW_TEST_EXTENSION_DIR "/" SKARROW_TEST_EXTENSION_NAME, RTLD_NOW | RTLD_LOCAL);
        directAdd = reinterpret_cast<double (*)(double, double)>(dlsym(library, "ext_add"));
        directEcho = reinterpret_cast<const char* (*)(const char*)>(dlsym(library, "ext_echo"));
    }
    // external_define(library, name, 0, result type, count, argument types...)
    static double Define(const char* name, int count, int argumentType, int resultType) {
        RValue args[5 + 2];
        RValue_InitUndefined(&args[0]);
        RValue_SetString(&args[0], SKARROW_TEST_EXTENSION_NAME);
        RValue_InitUndefined(&args[1]);
        RValue_SetString(&args[1], name);
        RValue_InitReal(&args[2], 0);
        RValue_InitReal(&args[3], resultType);
        RValue_InitReal(&args[4], count);
        for (int i = 0; i < count; ++i) RValue_InitReal(&args[5 + i], argumentType);
        RValue result;
        RValue_InitUndefined(&result);
        F_ExternalDefine(result, nullptr, nullptr, 5 + count, args);
        for (RValue& v : args) RValue_Release(&v);
        return result.val;
    }
};

ExternalFunctions& Externals() {
    static ExternalFunctions* functions = new ExternalFunctions();
    return *functions;
}

void BM_ExternalCallNumbers(benchmark::State& state) {
    RValue args[3];
    RValue_InitReal(&args[0], Externals().add);
    RValue_InitReal(&args[1], 20);
    RValue_InitReal(&args[2], 22);
    RValue result;
    RValue_InitUndefined(&result);
    for (auto _ : state) {
        F_ExternalCall(result, nullptr, nullptr, 3, args);
        benchmark::DoNotOptimize(result.val);
    }
}
BENCHMARK(BM_ExternalCallNumbers);

void BM_DirectCallNumbers(benchmark::State& state) {
    double (*add)(double, double) = Externals().directAdd;
    double a = 20;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(add(a, 22));
    }
}
BENCHMARK(BM_DirectCallNumbers);

void BM_ExternalCallString(benchmark::State& state) {
    RValue args[2];
    RValue_InitReal(&args[0], Externals().echo);
    RValue_InitUndefined(&args[1]);
    RValue_SetString(&args[1], "benchmark");
    RValue result;
    RValue_InitUndefined(&result);
    for (auto _ : state) {
        F_ExternalCall(result, nullptr, nullptr, 2, args);
        benchmark::DoNotOptimize(result.pString);
    }
    RValue_Release(&result);
    RValue_Release(&args[1]);
}
BENCHMARK(BM_ExternalCallString);

void BM_DirectCallString(benchmark::State& state) {
    const char* (*echo)(const char*) = Externals().directEcho;
    const char* text = "benchmark";
    for (auto _ : state) {
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(echo(text));
    }
}
BENCHMARK(BM_DirectCallString);
#endif

} // namespace
