// The "Misc.." group of built-ins: its rows in registration order, the event built-ins run from
// event code, the debug output and overlay switches, and the least forms' reports.
#include <gmock/gmock.h>

#include <functional>

#include "game_fixture.h"
#include "runner/debugger/debug_functions.h"
#include "runner/functions/function_groups.h"
#include "runner/options.h"
#include "runner/timeline/timeline_table.h"
#include "runtime/string_format.h"
#include "runtime/txl/txl.h"
#include "ui/debug_overlay.h"
#include "world/event/event.h"

namespace {

using Lines = std::vector<std::string>;
using datafile::kEventCreate;
using datafile::kEventOther;

TXL_VAR(id);
TXL_FUNC(event_inherited);
TXL_FUNC(event_user);
TXL_FUNC(event_perform);
TXL_FUNC(event_perform_object);
TXL_FUNC(event_perform_async);
TXL_GLOBAL(event_object);
TXL_VAR(async_load);

Lines& Log() {
    static Lines log;
    return log;
}
void Note(const std::string& line) {
    Log().push_back(line);
}
std::string Number(const txl::Value& v) {
    return std::to_string(static_cast<int64_t>(v.Real()));
}

// obj_grand <- obj_parent <- obj_child; obj_other stands apart. Object indices follow that order.
constexpr int32_t kObjOther = 3;

// The grandparent's handlers; its Create calls event_inherited without a parent: nothing runs.
TXL_EVENT(obj_grand, Create_0) {
    TXL_ENTER_EVENT(obj_grand, Create_0);
    Note("grand create, event_object " + Number(txl::Global(g_event_object).Get()));
    c.Call(f_event_inherited);
}
TXL_EVENT(obj_grand, Other_13) {
    TXL_ENTER_EVENT(obj_grand, Other_13);
    Note("grand user 3");
}
TXL_EVENT(obj_grand, Other_14) {
    TXL_ENTER_EVENT(obj_grand, Other_14);
    Note("grand user 4");
}
TXL_EVENT(obj_other, Other_15) {
    TXL_ENTER_EVENT(obj_other, Other_15);
    Note("other's user 5 on " + Number(c.Self(v_id)));
}
TXL_EVENT(obj_child, Create_0) {
    TXL_ENTER_EVENT(obj_child, Create_0);
    Note("child create");
    c.Call(f_event_inherited); // obj_parent has no Create: obj_grand's runs
    c.Call(f_event_user, 3);
    Note("perform " + Number(c.Call(f_event_perform, kEventOther, 14)));
    Note("object " + Number(c.Call(f_event_perform_object, kObjOther, kEventOther, 15)));
    c.Call(f_event_perform_async, OTHER_ASYNC_HTTP,
           CreateDsMap(1, "result", 7.0, static_cast<const char*>(nullptr)));
}
TXL_EVENT(obj_child, Other_62) {
    TXL_ENTER_EVENT(obj_child, Other_62);
    txl::Value result;
    DsMap_FindValue(static_cast<int32_t>(c.Self(v_async_load).Get().Real()), "result", &result);
    Note("async result " + Number(result));
}

#define MISC_TEST_FUNCTIONS(X)                                                                               \
    X(txl_Object_obj_grand_Create_0)                                                                         \
    X(txl_Object_obj_grand_Other_13)                                                                         \
    X(txl_Object_obj_grand_Other_14)                                                                         \
    X(txl_Object_obj_other_Other_15)                                                                         \
    X(txl_Object_obj_child_Create_0)                                                                         \
    X(txl_Object_obj_child_Other_62)

const CompiledFunctionEntry kRows[] = {MISC_TEST_FUNCTIONS(TXL_ROW)};

class MiscFunctionsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseRows(kRows, std::size(kRows), Log());
    }
    void TearDown() override {
        g_Steam = false;
        g_GameOptionFlags = 0;
        GameTest::TearDown();
    }

    // Calls a registered built-in by name with self and the arguments.
    static txl::Value CallBuiltin(const char* name, BRObjectBase* self, std::vector<txl::Value> args = {}) {
        BuiltinFunction function = nullptr;
        Function_GetInfo(Function_Find(name), nullptr, &function, nullptr);
        EXPECT_NE(function, nullptr) << name;
        txl::Value result;
        if (function) function(result, self, self, static_cast<int>(args.size()), args.data());
        return result;
    }
    static std::string ErrorOf(const char* name, std::vector<txl::Value> args = {}) {
        try {
            CallBuiltin(name, nullptr, std::move(args));
        } catch (const RuntimeErrorException& e) {
            return e.message();
        }
        return "<no error>";
    }
};

TEST_F(MiscFunctionsTest, TheGroupsRowsInTheirOrderAndTheExternalCallsOnlyWhenAllowed) {
    const std::vector<std::pair<std::string, int32_t>> rows = {
        {"event_inherited", 0},
        {"event_perform", 2},
        {"event_perform_async", 2},
        {"event_user", 1},
        {"event_perform_object", 3},
        {"external_define", -1},
        {"external_call", -1},
        {"external_free", 1},
        {"window_handle", 0},
        {"window_device", 0},
        {"window_post_message", 1},
        {"show_debug_message", -1},
        {"show_debug_message_ext", 2},
        {"show_debug_overlay", -1},
        {"is_debug_overlay_open", 0},
        {"show_debug_log", 1},
        {"debug_event", -1},
        {"debug_get_callstack", 0},
        {"extension_exists", 1},
        {"extension_get_version", 1},
        {"extension_get_options", 1},
        {"extension_get_option_count", 1},
        {"extension_get_option_names", 1},
        {"extension_get_option_value", 2},
        {"txl_release_mode", 1},
    };
    auto expectRows = [](const std::vector<std::pair<std::string, int32_t>>& expected) {
        const int32_t first = Function_Find(expected.front().first.c_str());
        ASSERT_GE(first, 0);
        for (size_t i = 0; i < expected.size(); ++i) {
            const char* name = nullptr;
            int32_t argc = -2;
            Function_GetInfo(first + static_cast<int32_t>(i), &name, nullptr, &argc);
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(std::string(name), expected[i].first) << i;
            EXPECT_EQ(argc, expected[i].second) << name;
        }
    };
    InitTXLFunctions();
    expectRows(rows);

    std::vector<std::pair<std::string, int32_t>> withoutExternal = rows;
    withoutExternal.erase(withoutExternal.begin() + 5, withoutExternal.begin() + 8);
    for (int off = 0; off < 2; ++off) {
        SCOPED_TRACE(off == 0 ? "-steam" : "header option bit 12");
        Function_Free();
        g_Steam = off == 0;
        g_GameOptionFlags = off == 1 ? 0x1000u : 0u;
        InitTXLFunctions();
        EXPECT_EQ(Function_Find("external_define"), -1);
        expectRows(withoutExternal);
    }
}

TEST_F(MiscFunctionsTest, EventBuiltinsRunEventsOnTheCallingInstance) {
    datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
    w.AddObject("obj_grand")
        .On(kEventCreate, 0, "txl_Object_obj_grand_Create_0")
        .On(kEventOther, 13, "txl_Object_obj_grand_Other_13")
        .On(kEventOther, 14, "txl_Object_obj_grand_Other_14");
    w.AddObject("obj_parent").parent = "obj_grand";
    datafile::ObjectDef& child = w.AddObject("obj_child");
    child.parent = "obj_parent";
    child.On(kEventCreate, 0, "txl_Object_obj_child_Create_0")
        .On(kEventOther, 62, "txl_Object_obj_child_Other_62");
    w.AddObject("obj_other").On(kEventOther, 15, "txl_Object_obj_other_Other_15");
    ASSERT_EQ(w.ObjectIndex("obj_other"), kObjOther);
    w.AddRoom("rm").Instance(0, 0, "obj_child").id = 100001;
    Start(w);
    EXPECT_EQ(Log(), (Lines{"child create", "grand create, event_object 0", "grand user 3", "grand user 4",
                            "perform 1", "other's user 5 on 100001", "object 1"}));
    Log().clear();
    Frames(1);
    EXPECT_EQ(Log(), Lines{"async result 7"});

    // Outside any object's event there is no parent to run.
    g_EventObject = -1;
    EXPECT_EQ(ErrorOf("event_inherited"), "Attempt to dispatch event on non-instance object");
}

TEST_F(MiscFunctionsTest, DebugMessagesFillPlaceholdersAndSplitLongTexts) {
    datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
    w.AddRoom("rm");
    Start(w);
    auto printed = [](std::vector<txl::Value> args) {
        Console().clear();
        CallBuiltin("show_debug_message", nullptr, std::move(args));
        return Console();
    };
    EXPECT_EQ(printed({"{0} + {1}", 1, 2}), "1 + 2\n");
    EXPECT_EQ(printed({"{0}"}), "{0}\n");
    EXPECT_EQ(printed({12.5}), "12.50\n");
    EXPECT_EQ(printed({"{{{0}}}", "x"}), "{x}\n");

    // 3000 bytes: two pieces of 1023 and the last 954 with the line end.
    const std::string long_(3000, 'a');
    static std::vector<std::string> pieces;
    pieces.clear();
    Console_SetOutputHook([](const char* t) { pieces.push_back(t); });
    CallBuiltin("show_debug_message", nullptr, {long_.c_str()});
    Console_SetOutputHook([](const char* t) { Console() += t; });
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], std::string(1023, 'a'));
    EXPECT_EQ(pieces[1], std::string(1023, 'a'));
    EXPECT_EQ(pieces[2], std::string(954, 'a') + "\n");

    // The message goes to the remote debugger's queue, cut at 511 characters, unless the header
    // switches it off.
    ASSERT_GT(Debug_LogMessageCount(), 0);
    EXPECT_EQ(std::string(Debug_LogMessage(Debug_LogMessageCount() - 1)), "1:" + long_.substr(0, 511));

    EXPECT_EQ(ErrorOf("show_debug_message_ext", {1, 2}),
              "show_debug_message_ext :: argument 0 is not a string");
    EXPECT_EQ(ErrorOf("show_debug_message_ext", {"{0}", 2}),
              "show_debug_message_ext :: argument 1 is not an array");
    Console().clear();
    CallBuiltin("show_debug_message_ext", nullptr, {"{1}-{0}", txl::Array({"a", 2})});
    EXPECT_EQ(Console(), "2-a\n");
}

TEST_F(MiscFunctionsTest, OverlaySwitchesAndDebugEvents) {
    datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
    w.AddRoom("rm");
    Start(w);
    g_DebugOverlayWord = g_DebugOverlayExpandedFlags = 0;
    CallBuiltin("show_debug_overlay", nullptr, {true, txl::undefined, 10});
    EXPECT_EQ(g_DebugOverlayWord, 0x40000002u);
    EXPECT_EQ(g_DebugOverlayExpandedFlags, 0x40000002u) << "the FPS window stays expanded";
    EXPECT_EQ(g_DebugOverlayScale, 4.0f);
    EXPECT_EQ(CallBuiltin("is_debug_overlay_open", nullptr).Real(), 1.0);
    CallBuiltin("show_debug_log", nullptr, {true});
    EXPECT_EQ(g_DebugOverlayWord, 0x40000006u);
    CallBuiltin("show_debug_log", nullptr, {false});
    EXPECT_EQ(g_DebugOverlayWord, 0x2u) << "closes the whole overlay";
    EXPECT_EQ(CallBuiltin("is_debug_overlay_open", nullptr).Real(), 0.0);
    g_DebugOverlayWord = g_DebugOverlayExpandedFlags = 0;
    g_DebugOverlayScale = 1.0f;

    // Commands compare their first characters only: "DumpMemoryNow" dumps memory; "VMTraceOff" is
    // not taken for "VMTraceOn".
    const txl::Value memory = CallBuiltin("debug_event", nullptr, {"DumpMemoryNow", true});
    ASSERT_EQ(memory.kind & KIND_MASK, VALUE_OBJECT);
    EXPECT_NE(BRObjectBase_FindVarByName(memory.pObj, "totalUsed"), nullptr);
    g_VMTrace = true;
    CallBuiltin("debug_event", nullptr, {"VMTraceOff"});
    EXPECT_FALSE(g_VMTrace);
    Console().clear();
    const txl::Value counts = CallBuiltin("debug_event", nullptr, {"ResourceCounts", true});
    EXPECT_EQ(Console(), "") << "quiet with exactly two arguments";
    const RValue* rooms = BRObjectBase_FindVarByName(counts.pObj, "roomCount");
    ASSERT_NE(rooms, nullptr);
    EXPECT_EQ(RValue_AsInt32(rooms), 1);
    EXPECT_NE(BRObjectBase_FindVarByName(counts.pObj, "instanceCount"), nullptr);
    // The timeline table reports its own count.
    const int32_t timeline = TimeLine_Add();
    const txl::Value withTimeline = CallBuiltin("debug_event", nullptr, {"ResourceCounts", true});
    EXPECT_EQ(RValue_AsInt32(BRObjectBase_FindVarByName(withTimeline.pObj, "timelineCount")),
              RValue_AsInt32(BRObjectBase_FindVarByName(counts.pObj, "timelineCount")) + 1);
    TimeLine_Delete(timeline);
    CallBuiltin("debug_event", nullptr, {"ResourceCounts", true, true});
    EXPECT_THAT(Console(), ::testing::HasSubstr("Resource Counts\n"));
    EXPECT_THAT(Console(),
                ::testing::HasSubstr("Particle Types : 0 (Max Index -1 Allocated Size 0)\nSurfaces: 0\n"));
    EXPECT_THAT(Console(), ::testing::HasSubstr("Rooms: 1\n"));
    const txl::Value used = CallBuiltin("debug_event", nullptr, {"GetUsedMem"});
    ASSERT_NE(BRObjectBase_FindVarByName(used.pObj, "usedMem"), nullptr);
    EXPECT_GT(RValue_AsInt64(BRObjectBase_FindVarByName(used.pObj, "usedMem")), 0);
    // An unknown word does nothing and still answers a struct.
    EXPECT_EQ(CallBuiltin("debug_event", nullptr, {"NoSuchCommand"}).kind & KIND_MASK, VALUE_OBJECT);
}

TEST_F(MiscFunctionsTest, LeastFormsReportThatTheyAreNotAvailable) {
    InitTXLFunctions();
    EXPECT_THAT(ErrorOf("window_device"), ::testing::StartsWith("window_device: "));
    EXPECT_EQ(ErrorOf("window_post_message", {}), "<no error>");
}

TEST(StringFormatPlaceholders, BracesAndPlaceholders) {
    const std::vector<std::string> ab = {"a", "b"};
    EXPECT_EQ(String_FormatPlaceholders("{1}{1}{0}", ab, true), "bba");
    EXPECT_EQ(String_FormatPlaceholders("{2} of {0}", ab, true), "{2} of a");
    EXPECT_EQ(String_FormatPlaceholders("{{0}}", ab, true), "{0}");
    EXPECT_EQ(String_FormatPlaceholders("{{0}}", {}, true), "{{0}}") << "no arguments: unchanged";
    EXPECT_EQ(String_FormatPlaceholders("x{0}y", {"{1}"}, true), "x{1}y") << "inserted text is not scanned";
    EXPECT_EQ(String_FormatPlaceholders(nullptr, ab, true), "");
}

} // namespace
