#include <cstdio>
#include <string>
#include <vector>

#include "calls_fixture.h"
#include "runtime/array.h"
#include "runtime/collector_internal.h"
#include "runtime/conversions.h"
#include "runtime/err_stream_console.h"
#include "runtime/internal_functions.h"
#include "runtime/text_form.h"
#include "runtime/variable_names.h"

namespace {

using ScriptExceptionTest = CallsTest;

std::string ArrayText(const RValue& array, int32_t i) {
    if (array.kind != VALUE_ARRAY || i >= array.pArray->length) return "<none>";
    return CallsTest::Text(array.pArray->items[i]);
}

// --- the exception value -----------------------------------------------------------------------------------

TEST_F(ScriptExceptionTest, RuntimeErrorsBecomeExceptionStructs) {
    try {
        TestFrame outer("txl_Script_outer", 2);
        TestFrame inner("txl_Script_inner", -1);
        ReportRuntimeError("bad %s", "thing");
        FAIL() << "no script error";
    } catch (const BRTXLException& e) {
        const RValue* value = BRTXLException_GetValue(e);
        ASSERT_EQ(value->kind, VALUE_OBJECT);
        BRObjectBase* object = value->pObj;
        EXPECT_STREQ(object->m_className, "BRTXLException");
        ASSERT_NE(object->m_prototype, nullptr);
        EXPECT_STREQ(object->m_prototype->m_className, "[[BRTXLException]]");
        EXPECT_EQ(object->m_prototype->m_objectKind, OBJECT_KIND_PROTOTYPE);
        EXPECT_EQ(object->m_prototype->m_prototype, nullptr);
        EXPECT_EQ(e.message(), "bad thing");
        EXPECT_EQ(e.script(), "txl_Script_inner");
        EXPECT_EQ(e.line(), 0);
        EXPECT_NE(e.longMessage().find("bad thing"), std::string::npos);
        EXPECT_EQ(e.stacktrace(),
                  (std::vector<std::string>{"txl_Script_inner", "txl_Script_outer (line 2)"}));
        EXPECT_STREQ(e.what(), "bad thing");
        RValue* toString = BRObjectBase_FindVarByName(object->m_prototype, "toString");
        ASSERT_NE(toString, nullptr);
        EXPECT_EQ(toString->flags, PROPERTY_FLAGS_HIDDEN);
        char* form = RValue_TextForm(value);
        EXPECT_EQ(std::string(form).rfind("{ message : \"bad thing\", longMessage : ", 0), 0u) << form;
        MemoryManager_Free(form);
        const RValue* trace = BRObjectBase_FindVarByName(object, "stacktrace");
        ASSERT_NE(trace, nullptr);
        EXPECT_EQ(ArrayText(*trace, 1), "txl_Script_outer (line 2)");
    }
}

// The runtime keeps the ids of the names it reads itself ("toString"...); a new game starts the
// name tables anew, and the text form must still find the methods of the new game's objects.
TEST_F(ScriptExceptionTest, TextFormsFindToStringAfterTheNameTablesStartAgain) {
    for (int game = 0; game < 2; ++game) {
        SCOPED_TRACE(game);
        Code_Variable_Init(0, 8, 0);
        JS_ForgetPrototypes();
        // The second game names other things first: "toString" gets another id.
        for (int i = 0; i < game * 5; ++i) Variable_IdForName(("early" + std::to_string(i)).c_str());
        try {
            ReportRuntimeError("game %d", game);
            FAIL() << "no script error";
        } catch (const BRTXLException& e) {
            char* form = RValue_TextForm(BRTXLException_GetValue(e));
            const std::string expected = "{ message : \"game " + std::to_string(game) + "\"";
            EXPECT_EQ(std::string(form).rfind(expected, 0), 0u) << form;
            MemoryManager_Free(form);
        }
    }
}

TEST_F(ScriptExceptionTest, SuppressedErrorsOnlySetTheFlagAndLongMessagesAreCut) {
    g_ErrorsSuppressed = true;
    ReportRuntimeError("not raised");
    EXPECT_TRUE(g_ErrorOccurred);
    EXPECT_EQ(Console(), "");
    g_ErrorsSuppressed = false;

    const std::string longText(3000, 'm');
    EXPECT_EQ(ErrorOf([&] { ReportRuntimeError("%s", longText.c_str()); }), std::string(1023, 'm'));
}

// --- compiled try/catch ---------------------------------------------------------------------------------

BRObjectBase* g_InnerContainer = nullptr;

RValue& Innermost(BRObjectBase*, BRObjectBase*, RValue& result, int32_t, RValue**) {
    TestFrame frame("txl_Script_innermost", 7);
    GCContainer_Push(g_InnerContainer); // left pushed: the raise skips the pop
    ReportRuntimeError("deep failure");
    return result;
}

RValue& Middle(BRObjectBase* self, BRObjectBase* other, RValue& result, int32_t, RValue**) {
    TestFrame frame("txl_Script_middle", 3);
    GCContainer_Push(self);
    return Innermost(self, other, result, 0, nullptr);
}

TEST_F(ScriptExceptionTest, AnExceptionCaughtTwoFramesUpLeavesTheOuterFrameAtTheHead) {
    g_InnerContainer = JS_NewObject();
    BRObjectBase* self = JS_NewObject();
    TestFrame outer("txl_Script_outer", 1);
    GCContainer_Push(self);
    const int32_t depth = GCContainer_Depth();
    ScopedRValue caught;
    {
        ScriptTryScope tryScope;
        try {
            ScopedRValue result;
            Middle(self, nullptr, result, 0, nullptr);
        } catch (const BRTXLException& e) {
            tryScope.Catch(e, &caught);
        }
    }
    EXPECT_EQ(g_StackTraceTop, &outer.frame);
    EXPECT_EQ(GCContainer_Depth(), depth);
    EXPECT_EQ(GCContainer_Top(), self);
    ASSERT_EQ(caught.kind, VALUE_OBJECT);
    EXPECT_TRUE(BRTXLException_IsException(&caught));
    BRTXLException again(caught);
    EXPECT_EQ(again.message(), "deep failure");
    EXPECT_EQ(again.stacktrace().front(), "txl_Script_innermost (line 7)");
    GCContainer_Pop(1);
}

// --- debug_get_callstack and the handler built-in ----------------------------------------------------------

TEST_F(ScriptExceptionTest, DebugGetCallstackListsTheFramesInnermostFirst) {
    TestFrame outer("txl_Script_outer", 2);
    TestFrame native("show_debug_message", -1);
    TestFrame inner("txl_Script_inner", 9);
    ScopedRValue stack;
    F_DebugGetCallstack(stack, nullptr, nullptr, 0, nullptr);
    ASSERT_EQ(stack.kind, VALUE_ARRAY);
    ASSERT_EQ(stack.pArray->length, 4);
    EXPECT_EQ(ArrayText(stack, 0), "txl_Script_inner:10");
    EXPECT_EQ(ArrayText(stack, 1), "show_debug_message");
    EXPECT_EQ(ArrayText(stack, 2), "txl_Script_outer:3");
    EXPECT_EQ(stack.pArray->items[3].kind, VALUE_REAL);
    EXPECT_EQ(stack.pArray->items[3].val, 0);

    RValue one = Number(1);
    F_DebugGetCallstack(stack, nullptr, nullptr, 1, &one);
    ASSERT_EQ(stack.pArray->length, 2);
    EXPECT_EQ(ArrayText(stack, 0), "txl_Script_inner:10");
}

RValue& ReturnThree(BRObjectBase*, BRObjectBase*, RValue& result, int32_t, RValue**) {
    RValue_AssignReal(&result, 3);
    return result;
}

TEST_F(ScriptExceptionTest, TheHandlerBuiltinKeepsOneCallableHandler) {
    ScopedRValue handler;
    Method_Create(&handler, ReturnThree, nullptr);
    ScopedRValue previous;
    F_ExceptionUnhandledHandler(previous, nullptr, nullptr, 1, &handler);
    EXPECT_EQ(previous.kind, VALUE_UNDEFINED);
    EXPECT_EQ(g_ExceptionUnhandledHandler.pObj, handler.pObj);
    EXPECT_TRUE(GlobalObjectContainer()->Contains(handler.pObj)) << "kept alive while it is the handler";

    RValue text;
    RValue_InitUndefined(&text);
    RValue_SetString(&text, "handler");
    EXPECT_EQ(ErrorOf([&] { F_ExceptionUnhandledHandler(previous, nullptr, nullptr, 1, &text); }),
              "argument needs to be callable");
    RValue_Release(&text);
    RValue bad = Number(99999);
    EXPECT_EQ(ErrorOf([&] { F_ExceptionUnhandledHandler(previous, nullptr, nullptr, 1, &bad); }),
              "attempting to call invalid function with script index 99999");
    EXPECT_EQ(g_ExceptionUnhandledHandler.pObj, handler.pObj) << "a refused argument changes nothing";

    RValue builtin = Number(Function_Find("method"));
    F_ExceptionUnhandledHandler(previous, nullptr, nullptr, 1, &builtin);
    EXPECT_EQ(previous.pObj, handler.pObj);
    EXPECT_FALSE(GlobalObjectContainer()->Contains(handler.pObj));
    EXPECT_NE(RValue_AsMethod(&g_ExceptionUnhandledHandler), nullptr);

    RValue undefined = Undefined();
    F_ExceptionUnhandledHandler(previous, nullptr, nullptr, 1, &undefined);
    EXPECT_NE(RValue_AsMethod(&previous), nullptr);
    EXPECT_EQ(g_ExceptionUnhandledHandler.kind, VALUE_UNDEFINED);
}

// --- byte-code throws without a byte-code frame
// ---------------------------------------------------------------

TEST_F(ScriptExceptionTest, ThrowWithoutAHandlerReportsOrRethrows) {
    ScopedRValue result;
    RValue five = Number(5);
    EXPECT_EQ(ErrorOf([&] { F_Throw(result, nullptr, nullptr, 1, &five); }),
              "Unable to find a handler for exception 5\n");
    EXPECT_FALSE(g_VMThrowPending) << "the value left the pending state";

    BRObjectBase* thrown = JS_NewObject();
    thrown->AddStringByName("callstack", "at somewhere", 0);
    RValue thrownValue = ObjectValue(thrown);
    EXPECT_EQ(ErrorOf([&] { F_Throw(result, nullptr, nullptr, 1, &thrownValue); }),
              "Unable to find a handler for exception { callstack : \"at somewhere\" }\nat somewhere\n");

    ScopedRValue exception;
    BRTXLException_Create(&exception, "original", "long", "txl_Script_x", 4,
                          static_cast<char**>(MemoryManager_Alloc(sizeof(char*), __FILE__, __LINE__, true)),
                          0);
    try {
        F_Throw(result, nullptr, nullptr, 1, &exception);
        FAIL() << "not rethrown";
    } catch (const BRTXLException& e) {
        EXPECT_EQ(BRTXLException_GetValue(e)->pObj, exception.pObj) << "the same struct goes on";
        EXPECT_EQ(e.line(), 4);
    }

    // A ReferenceError that nothing takes is the caller's error.
    RValue unset;
    RValue_InitUnset(&unset);
    RValue constructor = ObjectValue(JS_CreateFunctionObject(nullptr, 0, true));
    RValue args[2] = {constructor, unset};
    EXPECT_EQ(ErrorOf([&] { F_InstanceOf(result, nullptr, nullptr, 2, args); }),
              "lhs of instanceof does not exist");
    EXPECT_FALSE(g_VMThrowPending);
    EXPECT_EQ(g_VMPendingException.kind, VALUE_UNSET);
}

TEST_F(ScriptExceptionTest, ErrStreamConsoleGrowsAndAnswersWhereTextBegins) {
    TErrStreamConsole console;
    EXPECT_STREQ(console.Text(), "");
    const std::string chunk(10000, 'x');
    for (int i = 0; i < 15; ++i) console.Output("%s", chunk.c_str());
    const char* at = console.Append("%s-%d", "end", 7);
    EXPECT_STREQ(at, "end-7");
    EXPECT_EQ(std::string(console.Text()).size(), 150000u + 5u);
}

// --- the uncaught-exception ending (the process exits: death tests)
// -----------------------------------------

RValue& RaiseInHandler(BRObjectBase*, BRObjectBase*, RValue& result, int32_t, RValue**) {
    TestFrame frame("txl_Script_handler", 1);
    ReportRuntimeError("the handler failed too");
    return result;
}

BRTXLException Raised(const char* message) {
    try {
        TestFrame frame("txl_Script_game", 4);
        ReportRuntimeError("%s", message);
    } catch (const BRTXLException& e) {
        return e;
    }
    return BRTXLException(CallsTest::Undefined());
}

void ToStderr() {
    Console_SetOutputHook([](const char* text) { fputs(text, stderr); });
}

TEST_F(ScriptExceptionTest, UncaughtExceptionsEndTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ToStderr();
            ExceptionUnhandled_Fatal(Raised("nobody caught me"));
        },
        testing::ExitedWithCode(1),
        "ERROR!!! :: #{92}\n.*nobody caught me#{92}\ntxl_Script_game \\(line "
        "4\\)\n");
    EXPECT_EXIT(
        {
            ToStderr();
            ScopedRValue handler;
            ScopedRValue previous;
            Method_Create(&handler, ReturnThree, nullptr);
            F_ExceptionUnhandledHandler(previous, nullptr, nullptr, 1, &handler);
            ExceptionUnhandled_Fatal(Raised("handled"));
        },
        testing::ExitedWithCode(3), "");
    EXPECT_EXIT(
        {
            ToStderr();
            ScopedRValue handler;
            ScopedRValue previous;
            Method_Create(&handler, RaiseInHandler, nullptr);
            F_ExceptionUnhandledHandler(previous, nullptr, nullptr, 1, &handler);
            ExceptionUnhandled_Fatal(Raised("first"));
        },
        testing::ExitedWithCode(1), "ERROR!!! :: #{92}\n.*the handler failed too");
    EXPECT_EXIT(
        {
            ToStderr();
            g_JsonErrors = true;
            ExceptionUnhandled_Fatal(Raised("as json"));
        },
        testing::ExitedWithCode(1), "FATAL ERROR:\n\\{\n +\"message\":\"as json\"");
}

} // namespace
