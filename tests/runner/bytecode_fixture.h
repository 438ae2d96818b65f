// What the byte-code machine's tests share: a runner in byte-code mode with a few test built-ins
// registered first (so built-in 0 is known), the machine started, data files written with the
// writer and loaded in-process, and code rows run on a struct as self.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/memory_manager.h"
#include "datafile/bytecode_assembler.h"
#include "loader_fixture.h"
#include "runner/scripts/script_prepare.h"
#include "runner/vm_services.h"
#include "runtime/arguments.h"
#include "runtime/bytecode/vm.h"
#include "runtime/bytecode/vm_services.h"
#include "runtime/bytecode_hooks.h"
#include "runtime/code_entry.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/internal_functions.h"
#include "runtime/js_object.h"
#include "runtime/method.h"
#include "runtime/script_ref.h"
#include "runtime/string_record.h"
#include "runtime/value_builders.h"
#include "world/variable_builtin.h"

namespace bc = datafile::bc;

namespace bytecode_test {

// What the probe built-in saw at its last call.
struct Probe {
    int32_t argumentCount = -1;
    int32_t stackSize = 0;
    int32_t callDepth = -1;
    double lastArgument = 0;
    int calls = 0;
};
inline Probe g_Probe;

// Recursion without comparisons: bc_next(n) names the script the byte code calls next.
inline int32_t g_RecurseScript = -1; // script id of the recursing script
inline int32_t g_StopScript = -1;    // script id of the script that ends the recursion
inline int g_Mismatches = 0;

inline double Number(const RValue& v) {
    return RValue_ToReal(&v);
}

// bc_sum(...): the sum of the arguments' numbers.
inline void F_Sum(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    double sum = 0;
    for (int32_t i = 0; i < argc; ++i) sum += Number(args[i]);
    RValue_InitReal(&result, sum);
}
// bc_fail(): a runtime error.
inline void F_Fail(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    ReportRuntimeError("bc_fail failed");
}
// bc_unset(): an unset value.
inline void F_Unset(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    RValue_InitUnset(&result);
}
// bc_probe(...): records the machine's state.
inline void F_Probe(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    ++g_Probe.calls;
    g_Probe.argumentCount = g_CurrentArgumentCount;
    VMFrame* frame = VM_CurrentFrame();
    g_Probe.stackSize = frame ? frame->stackSize : 0;
    g_Probe.callDepth = frame ? frame->callDepth : -1;
    if (g_CurrentArgumentCount > 0 && g_CurrentArguments)
        g_Probe.lastArgument = Number(g_CurrentArguments[g_CurrentArgumentCount - 1]);
    (void)argc;
    (void)args;
    RValue_InitUndefined(&result);
}
// bc_dec(n) -> n - 1.
inline void F_Dec(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    RValue_InitReal(&result, Number(args[0]) - 1);
}
// bc_next(n): the recursing script while n > 0, else the stopping one.
inline void F_Next(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    RValue_InitReal(&result, Number(args[0]) > 0 ? g_RecurseScript : g_StopScript);
}
// bc_check(a, b): counts the calls where the two numbers differ.
inline void F_Check(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    if (Number(args[0]) != Number(args[1])) ++g_Mismatches;
    RValue_InitUndefined(&result);
}
// bc_run(script id): runs the script through the script table (a nested execution).
inline void F_Run(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t, RValue* args) {
    Script_Perform(RValue_ToInt32(&args[0]), self, other, 0, result, nullptr);
}

class BytecodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetLoaderState();
        g_CompiledMode = false;
        Variable_Global_Init();
        Variable_BuiltIn_Init();
        // Test built-ins first: built-in 0 is bc_sum.
        Function_Add("bc_sum", F_Sum, -1, false);
        Function_Add("bc_fail", F_Fail, 0, false);
        Function_Add("bc_unset", F_Unset, 0, false);
        Function_Add("bc_probe", F_Probe, -1, false);
        Function_Add("bc_dec", F_Dec, 1, false);
        Function_Add("bc_next", F_Next, 1, false);
        Function_Add("bc_check", F_Check, 2, false);
        Function_Add("bc_run", F_Run, 1, false);
        Function_Add("method", F_Method, 2, true);
        InternalFunctions_Register();
        Runner_RegisterVMServices();
        VM_Init();
        g_Probe = Probe{};
        g_Mismatches = 0;
        g_ErrorsSuppressed = false;
        g_ErrorOccurred = false;
    }

    void TearDown() override {
        g_ErrorsSuppressed = false;
        g_ErrorOccurred = false;
        VM_SetBadRefsIgnore(false);
        Script_Free();
        ResetLoaderState();
        Game_FreeFileImage();
        g_VMServices = VMServices{};
        g_VMHooks = VMHooks{};
    }

public:
    // Writes the game, loads it in-process and binds its scripts.
    void Load(const datafile::DataFileWriter& w) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(w.TryBuild(bytes, error)) << error;
        auto* image = static_cast<uint8_t*>(MemMgr_Alloc(bytes.size() + 128));
        memcpy(image, bytes.data(), bytes.size());
        ASSERT_TRUE(RunnerLoadGameImage(image, static_cast<int64_t>(bytes.size()), "bytecode.win"));
        ASSERT_TRUE(Runner_HeaderPass(Game_FileImage(), Game_FileSize())) << DataFile_LastError();
        ASSERT_TRUE(LoadGameData()) << DataFile_LastError();
        ASSERT_TRUE(Script_Prepare());
    }

    // Runs code row `row` with a new struct as self and other and the given arguments -> the
    // result (unset when the code left none).
    RValue Run(int32_t row, std::vector<RValue> args = {}, BRObjectBase* self = nullptr) {
        if (!self) self = Self();
        CCode code(row, 0);
        RValue result;
        RValue_InitUnset(&result);
        result.flags = 0;
        VM_Execute(&code, self, self, &result, nullptr, static_cast<int32_t>(args.size()),
                   args.empty() ? nullptr : args.data());
        return result;
    }

    // Runs code row `row` with errors suppressed -> the machine's error text (the code stops there).
    std::string ErrorOf(int32_t row) {
        g_ErrorsSuppressed = true;
        Run(row);
        g_ErrorsSuppressed = false;
        return VM_LastErrorText();
    }

    // The struct the code runs on (made on first use).
    BRObjectBase* Self() {
        if (!self_) self_ = JS_NewObject();
        return self_;
    }
    // A variable of self, unset when missing.
    RValue Var(const char* name) {
        RValue* cell = BRObjectBase_FindVarByName(Self(), name);
        if (cell) return *cell;
        RValue unset;
        RValue_InitUnset(&unset);
        return unset;
    }

    static int32_t ScriptId(int32_t index) { return 100000 + index; }

    BRObjectBase* self_ = nullptr;
};

} // namespace bytecode_test
