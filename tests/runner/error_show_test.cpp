#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "base/console.h"
#include "input/input_handlers.h"
#include "input/io.h"
#include "platform/window/window.h"
#include "runner/game_options.h"
#include "runner/options.h"
#include "runner/room_change.h"
#include "runner/window/main_window.h"
#include "runtime/asset_names.h"
#include "runtime/error_report.h"
#include "runtime/error_show.h"
#include "runtime/script_exception.h"
#include "runtime/stack_trace.h"
#include "runtime/string_record.h"
#include "runtime/value.h"
#include "world/event/event_context.h"

namespace {

std::string g_Console;

// Whether WM_QUIT is among the queued messages (the queue is emptied).
bool QuitQueued() {
    bool quit = false;
    WindowMessage msg;
    while (platform::PeekMessage(&msg)) quit = quit || msg.message == WM_QUIT;
    return quit;
}

std::string LastErrorText() {
    RefCountedString* text = Error_AcquireLastText();
    std::string out = text && text->text ? text->text : "";
    if (text) RefString_Release(text);
    return out;
}

class ErrorShowTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int32_t type : {0, 3, 7}) savedLookups_[type] = Asset_NameLookup(type);
        Asset_RegisterNameLookup(0,
                                 [](int32_t i) -> const char* { return i == 3 ? "obj_player1" : nullptr; });
        Asset_RegisterNameLookup(3, [](int32_t i) -> const char* { return i == 2 ? "rm_start" : nullptr; });
        Asset_RegisterNameLookup(7, [](int32_t i) -> const char* { return i == 1 ? "tl_intro" : nullptr; });
        g_Console.clear();
        Console_SetOutputHook([](const char* text) { g_Console += text; });
        ClearState();
        g_Headless = true;
    }
    void TearDown() override { Reset(); }
    // Back to the start state: no report, no abort, no event.
    void Reset() {
        for (int32_t type : {0, 3, 7}) Asset_RegisterNameLookup(type, savedLookups_[type]);
        Console_SetOutputHook(nullptr);
        g_Headless = false;
        MainWindow_Destroy();
        ClearState();
    }
    // Whatever an earlier test left: the report flags, the room change and the event context.
    static void ClearState() {
        g_ErrorDialogEnabled = true;
        g_OptionAbortOnAllErrors = false;
        g_ErrorAborting = false;
        g_ErrorOccurredVariable = false;
        g_ErrorsSuppressed = false;
        g_ErrorOccurred = false;
        g_RoomChangeCode = ROOM_CHANGE_NONE;
        g_EventType = 0;
        g_EventNumber = 0;
        g_EventAction = 0;
        g_EventObject = -1;
        g_CurrentRoom = -1;
        g_ShaderErrorName = nullptr;
        g_ShaderErrorIsFragment = false;
    }
    AssetNameLookup savedLookups_[8] = {};
};

TEST_F(ErrorShowTest, ReportHeaderByEventType) {
    struct Case {
        int32_t type, number, object, room;
        bool fragment;
        const char* report;
    };
    const Case cases[] = {
        {3, 0, 3, 0, false, "ERROR in action number 1\nof  Step Event0 for object obj_player1:\nboom\n"},
        {7, 62, 8, -1, false,
         "ERROR in action number 1\nof Async Event: HTTP for object <undefined>:\nboom\n"},
        {-2, 0, 3, 2, false, "FATAL ERROR in Room Creation Code for room rm_start\n\n\nboom\n\n"},
        {-2, 0, 3, 5, false, "FATAL ERROR in Room Creation Code for room <undefined>\n\n\nboom\n\n"},
        {-1, 0, 0, 0, false, "FATAL ERROR in Vertex Shader compilation\n\nShaderName: sh_glow\n\n\nboom\n\n"},
        {-1, 0, 0, 0, true,
         "FATAL ERROR in Fragment Shader compilation\n\nShaderName: sh_glow\n\n\nboom\n\n"},
        {100000, 30, 1, 0, false, "ERROR in action number 1\nat time step30 of time line tl_intro:\nboom\n"},
    };
    for (const Case& c : cases) {
        g_EventType = c.type;
        g_EventNumber = c.number;
        g_EventObject = c.object;
        g_CurrentRoom = c.room;
        g_ShaderErrorName = "sh_glow";
        g_ShaderErrorIsFragment = c.fragment;
        g_Console.clear();
        Error_Show("boom", false, true);
        EXPECT_EQ(LastErrorText(), c.report) << c.type;
        EXPECT_EQ(g_Console, std::string("ERROR!!! :: ") + c.report + "\n") << c.type;
        EXPECT_TRUE(g_ErrorOccurredVariable);
        EXPECT_FALSE(g_ErrorAborting); // not aborting: the game goes on
    }
}

TEST_F(ErrorShowTest, MainThreadRaisesTheScriptExceptionAndShowsNothing) {
    g_EventType = 3;
    g_EventObject = 3;
    g_EventAction = 0;
    StackTraceFrame outer{nullptr, "gml_Script_outer", -1};
    StackTraceFrame inner{&outer, "gml_Script_inner", 4};
    g_StackTraceTop = &inner;
    try {
        ReportRuntimeError("bad %s", "thing");
        ADD_FAILURE() << "no exception";
    } catch (const RuntimeErrorException& e) {
        EXPECT_EQ(e.message(), "bad thing");
        EXPECT_EQ(e.longMessage(),
                  "ERROR in action number 1\nof  Step Event0 for object obj_player1:\nbad thing");
        EXPECT_EQ(e.script(), "gml_Script_inner");
        EXPECT_EQ(e.line(), 0);
        EXPECT_EQ(e.stacktrace(),
                  (std::vector<std::string>{"gml_Script_inner (line 4)", "gml_Script_outer"}));
    }
    g_StackTraceTop = nullptr;
    EXPECT_EQ(g_Console, "");
    EXPECT_FALSE(g_ErrorOccurredVariable);
    EXPECT_EQ(g_RoomChangeCode, ROOM_CHANGE_NONE);

    // Without frames the script is "unknown"; a message over 1023 bytes is cut.
    try {
        ReportRuntimeErrorText(std::string(2000, 'm').c_str());
        ADD_FAILURE() << "no exception";
    } catch (const RuntimeErrorException& e) {
        EXPECT_EQ(e.script(), "unknown");
        EXPECT_EQ(e.message().size(), 1023u);
        EXPECT_TRUE(e.stacktrace().empty());
    }
}

TEST_F(ErrorShowTest, WorkerThreadErrorIsShownAndAbortsTheGame) {
    struct Case {
        bool headless, dialogEnabled, dialogShown;
    };
    const Case cases[] = {{false, true, true}, {true, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        g_Headless = c.headless;
        g_ErrorDialogEnabled = c.dialogEnabled;
        g_Console.clear();
        testing::internal::CaptureStderr();
        std::thread worker([] { ReportRuntimeError("worker failed"); });
        worker.join();
        std::string dialog = testing::internal::GetCapturedStderr();

        const std::string report =
            "ERROR in action number 1\nof Create Event for object <undefined>:\nworker failed\n";
        EXPECT_EQ(dialog.find("[Code Error]") != std::string::npos, c.dialogShown);
        if (c.dialogShown) {
            EXPECT_NE(dialog.find("\n" + std::string(43, '_') + "\nERROR in action number 1\n"),
                      std::string::npos);
        }
        EXPECT_EQ(g_Console, "ERROR!!! :: " + report + "\n");
        EXPECT_EQ(LastErrorText(), report);
        EXPECT_TRUE(g_ErrorOccurredVariable);
        EXPECT_TRUE(g_ErrorAborting);
        EXPECT_EQ(g_RoomChangeCode, ROOM_CHANGE_ABORT);
        EXPECT_TRUE(QuitQueued());

        // While aborting, later reports are dropped.
        g_Console.clear();
        Error_ShowReport("second", true);
        EXPECT_EQ(g_Console, "");
        EXPECT_EQ(LastErrorText(), report);
        Reset();
        SetUp();
    }
}

// A worker's reports while the main thread runs frames with key input: each report names the
// default context, not the event the main thread is dispatching, and the input state stays the
// main thread's: a worker's report asks for the clear, which the next frame does first.
TEST_F(ErrorShowTest, WorkerReportsWhileFramesTakeKeys) {
    constexpr int kVk = 'A';
    static const std::string kReport =
        "ERROR in action number 1\nof Create Event for object <undefined>:\nworker failed\n";
    IO_Init();
    std::atomic<bool> done{false};
    std::atomic<int> mismatches{0};
    std::thread worker([&] {
        for (int i = 0; i < 300; ++i) {
            Error_Show("worker failed", false, true);
            if (LastErrorText() != kReport) mismatches.fetch_add(1);
        }
        done = true;
    });
    while (!done) { // frames of a Step event of obj_player1 with key input
        g_EventType = 3;
        g_EventNumber = 0;
        g_EventObject = 3;
        Input_KeyDown(kVk, 0, false);
        Input_Char('a');
        IO_StartFrame();
        (void)IO_KeyDown(kVk);
        (void)IO_GetKeyboardString();
        Input_KeyUp(kVk, 0);
        IO_StartFrame();
    }
    worker.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(LastErrorText(), kReport);
    EXPECT_FALSE(g_ErrorAborting);
    IO_Init(); // from no input and no clear asked for

    Input_KeyDown(kVk, 0, false);
    Input_Char('b');
    IO_StartFrame();
    ASSERT_TRUE(IO_KeyDown(kVk));
    std::thread([] { Error_Show("worker failed", false, true); }).join();
    EXPECT_TRUE(IO_KeyDown(kVk)); // the frame's state is not touched by the worker
    EXPECT_STREQ(IO_GetKeyboardString(), "b");
    IO_StartFrame();
    EXPECT_FALSE(IO_KeyDown(kVk)); // the held key is gone at the next frame
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    IO_StartFrame();
    EXPECT_FALSE(IO_KeyDown(kVk));

    // The main thread's own report clears at once.
    Input_KeyDown(kVk, 0, false);
    IO_StartFrame();
    Error_Show("main failed", false, true);
    EXPECT_FALSE(IO_KeyDown(kVk));
    IO_Init();
}

TEST_F(ErrorShowTest, AbortOnAllErrorsAndSuppressedErrors) {
    g_OptionAbortOnAllErrors = true;
    Error_ShowReport("not fatal by itself", false);
    EXPECT_TRUE(g_ErrorAborting);
    EXPECT_EQ(g_RoomChangeCode, ROOM_CHANGE_ABORT);
    Reset();
    SetUp();

    // Suppressed errors print no line but are still recorded.
    g_ErrorsSuppressed = true;
    Error_ShowReport("quiet", false);
    EXPECT_EQ(g_Console, "");
    EXPECT_EQ(LastErrorText(), "quiet");
    EXPECT_TRUE(g_ErrorOccurredVariable);
    EXPECT_FALSE(g_ErrorAborting);
}

} // namespace

namespace {

TEST(UncaughtException, ReportThenExitWithOne) {
    RuntimeErrorException exception("m", "ERROR in action number 1\nof Draw Event for object o:\nm",
                                    "gml_Script_s", 0, {"gml_Script_s (line 3)", "gml_Script_t"});
    char report[1024];
    ExceptionUnhandled_FormatReport(exception, report, sizeof report);
    const std::string hashes(92, '#');
    EXPECT_EQ(std::string(report), hashes + "\nERROR in action number 1\nof Draw Event for object o:\nm" +
                                       hashes + "\ngml_Script_s (line 3)\ngml_Script_t\n");

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            g_Headless = true;
            Console_SetOutputHook([](const char* text) { fputs(text, stderr); });
            ExceptionUnhandled_Fatal(exception);
        },
        testing::ExitedWithCode(1), "ERROR!!! :: #{92}\nERROR in action number 1");
}

} // namespace
