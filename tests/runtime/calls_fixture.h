// The call-layer tests' world: a clean collector, the runtime's own built-ins registered, a fresh
// global object, error reports captured from the console, and helpers for values, stack-trace
// frames and script errors.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "base/console.h"
#include "base/memory_manager.h"
#include "runtime/bytecode_hooks.h"
#include "runtime/calls.h"
#include "runtime/collector.h"
#include "runtime/error_report.h"
#include "runtime/error_show.h"
#include "runtime/functions/function_registry.h"
#include "runtime/global_object.h"
#include "runtime/internal_functions.h"
#include "runtime/js_object.h"
#include "runtime/method.h"
#include "runtime/object_base.h"
#include "runtime/script_exception.h"
#include "runtime/script_ref.h"
#include "runtime/stack_trace.h"
#include "runtime/string_format.h"
#include "runtime/string_record.h"
#include "script_table_fixture.h"

// A stack-trace frame linked for the scope, as every compiled function keeps one.
struct TestFrame {
    StackTraceFrame frame;
    explicit TestFrame(const char* name, int line = 0) : frame{g_StackTraceTop, name, line} {
        g_StackTraceTop = &frame;
    }
    ~TestFrame() { g_StackTraceTop = frame.next; }
    TestFrame(const TestFrame&) = delete;
    TestFrame& operator=(const TestFrame&) = delete;
};

class CallsTest : public ::testing::Test {
public:
    void SetUp() override {
        MemoryManager_Init();
        GC_StopThread();
        GC_SetEnabled(true);
        GC_Shutdown();
        GC_Reset();
        Function_Free();
        RegisterRuntimeBuiltins();
        GlobalObject_Forget();
        GlobalObject_Create(16);
        Console().clear();
        Console_SetOutputHook([](const char* text) { Console() += text; });
        PendingNewCount = 0;
    }
    void TearDown() override {
        Console_SetOutputHook(nullptr);
        g_JsonErrors = false;
        g_ErrorAborting = false;
        g_ErrorOccurredVariable = false;
        g_ErrorsSuppressed = false;
        g_ErrorOccurred = false;
        g_StackTraceTop = nullptr;
        PendingNewCount = 0;
        GCContainer_Pop(GCContainer_Depth());
        g_VMHooks = VMHooks{};
        RValue_AssignUndefined(&g_ExceptionUnhandledHandler);
        scripts_.reset();
        Function_Free();
        GlobalObject_Forget();
    }

    // The built-ins of the runtime itself, as the host's groups register them.
    static void RegisterRuntimeBuiltins() {
        Function_Add("method", F_Method, 2, true);
        Function_Add("@@string@@", F_StringInternal, -1, true);
        InternalFunctions_Register();
        Function_Add("debug_get_callstack", F_DebugGetCallstack, 0, true);
    }

    // Every console line printed since SetUp.
    static std::string& Console() {
        static std::string text;
        return text;
    }
    static int Count(const std::string& text, const std::string& part) {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }

    // The message of the script error `f` raises, or "<no error>".
    static std::string ErrorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const BRTXLException& e) {
            return e.message();
        }
        return "<no error>";
    }

    ScriptTableScope& Scripts() {
        if (!scripts_) scripts_ = std::make_unique<ScriptTableScope>();
        return *scripts_;
    }

    static RValue Number(double d) {
        RValue v;
        RValue_InitReal(&v, d);
        v.flags = 0;
        return v;
    }
    static RValue ObjectValue(BRObjectBase* o) {
        RValue v;
        RValue_InitObject(&v, o);
        v.flags = 0;
        return v;
    }
    static RValue Undefined() {
        RValue v;
        RValue_InitUndefined(&v);
        v.flags = 0;
        return v;
    }
    static std::string Text(const RValue& v) {
        return (v.kind & KIND_MASK) == VALUE_STRING && v.pString && v.pString->text ? v.pString->text
                                                                                    : "<not a string>";
    }
    // A variable of an object as a number (NaN when it is not one).
    static double NumberVar(BRObjectBase* o, const char* name) {
        RValue* cell = BRObjectBase_FindVarByName(o, name);
        return cell && (cell->kind & KIND_MASK) == VALUE_REAL ? cell->val : std::nan("");
    }

private:
    std::unique_ptr<ScriptTableScope> scripts_;
};
