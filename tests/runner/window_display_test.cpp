// The game window as scripts change it, on the null window through whole frames: full screen and
// the windowed size it comes back to, sizes and positions that wait for the display reset, the
// border, the caption modes, cursors and the mouse lock, the monitors, and the display's timing
// method.
#include <gtest/gtest.h>

#include <vector>

#include "base/timing.h"
#include "draw/window_functions.h"
#include "draw/window_state.h"
#include "gfx/display.h"
#include "gfx/main_window_state.h"
#include "input/input_handlers.h"
#include "runner_window_fixture.h"
#include "runtime/array.h"
#include "runtime/value.h"
#include "world/frame_timing.h"

namespace {

class WindowDisplayTest : public RunnerWindowTest {
protected:
    void TearDown() override {
        RunnerWindowTest::TearDown();
        Window_ResetState();
        g_WindowPositionPending = g_WindowCentreRequest = false;
    }

    // A built-in called as a script would, with number arguments.
    static RValue Call(BuiltinFunction f, std::vector<double> numbers = {}) {
        std::vector<RValue> args(numbers.size());
        for (size_t i = 0; i < numbers.size(); ++i) RValue_InitReal(&args[i], numbers[i]);
        RValue result;
        RValue_InitUndefined(&result);
        f(result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        return result;
    }
    static double Number(BuiltinFunction f, std::vector<double> numbers = {}) {
        RValue r = Call(f, numbers);
        const double value = r.val;
        RValue_Release(&r);
        return value;
    }

    static void ClientSize(int* w, int* h) { Window()->GetClientSize(w, h); }

    // One input update with the pointer at (x, y), after the queued moves (the lock's warps).
    static void MoveAndUpdate(int x, int y) {
        Runner_ProcessMessages();
        Input_MouseMove(x, y);
        IO_StartFrame();
    }
};

TEST_F(WindowDisplayTest, FullScreenSwitchesOnceAndComesBackToTheSavedSize) {
    StartRunner(0, 640, 480);
    ShowAndFocus();
    Call(F_WindowSetFullscreen, {1});
    Call(F_WindowSetFullscreen, {1}); // the second asks for nothing more
    EXPECT_EQ(g_pSharedRunnerBlock->savedWidth, 640);
    EXPECT_EQ(g_pSharedRunnerBlock->savedHeight, 480);
    EXPECT_EQ(Number(F_WindowGetFullscreen), 1);
    EXPECT_FALSE(Window()->IsFullscreen()) << "exclusive full screen waits for the display reset";
    const int resets = Graphics_ResetCount();
    Turn();
    Turn();
    EXPECT_EQ(Graphics_ResetCount(), resets + 1);
    EXPECT_TRUE(Window()->IsFullscreen());
    EXPECT_TRUE(Window()->IsExclusiveFullscreen());
    EXPECT_TRUE(g_pSharedRunnerBlock->exclusiveFullscreen);
    EXPECT_EQ(Display_BackBufferWidth(), 1920);

    Call(F_WindowSetFullscreen, {0});
    Turn();
    int w = 0, h = 0;
    ClientSize(&w, &h);
    EXPECT_FALSE(Window()->IsFullscreen());
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(Display_BackBufferWidth(), 640);
    EXPECT_EQ(Number(F_WindowGetFullscreen), 0);
}

TEST_F(WindowDisplayTest, BorderlessFullScreenRestylesAtOnce) {
    StartRunner(0, 640, 480);
    ShowAndFocus();
    Call(F_WindowEnableBorderlessFullscreen, {1});
    Call(F_WindowSetFullscreen, {1});
    EXPECT_TRUE(Window()->IsBorderless()) << "the borderless style at once";
    EXPECT_EQ(g_DisplayResetCountdown, 1);
    Turn();
    EXPECT_TRUE(Window()->IsFullscreen());
    EXPECT_FALSE(Window()->IsExclusiveFullscreen());
    EXPECT_FALSE(g_pSharedRunnerBlock->exclusiveFullscreen);
    Call(F_WindowSetFullscreen, {0});
    EXPECT_FALSE(Window()->IsBorderless()) << "the window's own style again";
    Turn();
    int w = 0, h = 0;
    ClientSize(&w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_FALSE(Window()->IsFullscreen());
}

TEST_F(WindowDisplayTest, SizesAndPositionsWaitForTheDisplayReset) {
    StartRunner(0, 640, 480);
    ShowAndFocus();
    Turn();
    struct Case {
        int w, h;
        bool asks;
    } cases[] = {{0, 300, false}, {300, -1, false}, {640, 480, false}, {800, 600, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h);
        Call(F_WindowSetSize, {double(c.w), double(c.h)});
        EXPECT_EQ(g_DisplayResetCountdown, c.asks ? 1 : 0);
    }
    // The position asked for while the reset is pending is the reset's to apply.
    Call(F_WindowSetPosition, {100, 50});
    EXPECT_TRUE(g_WindowPositionPending);
    Turn();
    int x = 0, y = 0, w = 0, h = 0;
    Window()->GetPosition(&x, &y);
    ClientSize(&w, &h);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(Display_BackBufferWidth(), 800);
    EXPECT_FALSE(g_WindowPositionPending);
    EXPECT_EQ(Number(F_WindowGetWidth), 800);
    EXPECT_EQ(Number(F_WindowGetX), 100);

    // With no reset pending the window moves at once; centring puts its frame mid-display.
    Call(F_WindowSetPosition, {10, 20});
    Window()->GetPosition(&x, &y);
    EXPECT_EQ(x, 10);
    Call(F_WindowCenter);
    int fw = 0, fh = 0;
    Window()->GetFrameSize(&fw, &fh);
    Window()->GetPosition(&x, &y);
    EXPECT_EQ(x, (1920 - fw) / 2 + (fw - 800) / 2);
    EXPECT_EQ(g_pSharedRunnerBlock->windowX, (1920 - fw) / 2);
    EXPECT_EQ(g_pSharedRunnerBlock->windowY, (1080 - fh) / 2);
}

TEST_F(WindowDisplayTest, AWindowOffEveryMonitorComesBackAfterAReset) {
    StartRunner(0, 640, 480);
    ShowAndFocus();
    // The null desktop: two 1920 x 1080 monitors side by side.
    Window()->SetPosition(5000, 5000);
    g_DisplayResetCountdown = 1;
    Turn();
    int x = 0, y = 0;
    Window()->GetPosition(&x, &y);
    EXPECT_EQ(x, 3840 - 640);
    EXPECT_EQ(y, 1080 - 480);

    RValue rects = Call(F_WindowGetVisibleRects, {1800, 100, 2000, 200});
    ASSERT_EQ(rects.kind & KIND_MASK, VALUE_ARRAY);
    const double expected[] = {1800, 100, 1920, 200, 0,    0, 1920, 1080,
                               1920, 100, 2000, 200, 1920, 0, 3840, 1080};
    ASSERT_EQ(rects.pArray->length, 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(rects.pArray->items[i].val, expected[i]) << i;
    RValue_Release(&rects);

    const MonitorRect monitors[] = {{0, 0, 100, 100}, {300, 0, 400, 100}};
    EXPECT_EQ(Monitor_FindBest({90, 10, 320, 20}, monitors, 2), 1) << "the larger overlap";
    EXPECT_EQ(Monitor_FindBest({150, 10, 160, 20}, monitors, 2), 0) << "the nearer";
    EXPECT_EQ(Monitor_FindBest({195, 10, 205, 20}, monitors, 2), 0) << "a tie keeps the earlier";
}

TEST_F(WindowDisplayTest, BorderAndCaption) {
    StartRunner(0, 640, 480);
    EXPECT_EQ(Number(F_WindowGetShowBorder), 1);
    Call(F_WindowSetShowBorder, {0});
    EXPECT_TRUE(Window()->IsBorderless());
    EXPECT_EQ(Number(F_WindowGetShowBorder), 0);
    Call(F_WindowSetShowBorder, {1});
    EXPECT_FALSE(Window()->IsBorderless());

    for (int mode : {1, 2, 3, 4}) {
        Window()->SetCaption("before");
        g_Window.captionMode = mode;
        RValue text;
        RValue_InitUndefined(&text);
        RValue_SetString(&text, "Caption");
        RValue result;
        RValue_InitUndefined(&result);
        F_WindowSetCaption(result, nullptr, nullptr, 1, &text);
        RValue_Release(&text);
        EXPECT_EQ(Window()->Caption(), mode == 2 || mode == 3 ? "Caption" : "before") << mode;
    }
    EXPECT_EQ(Window_CaptionModeFromFlags(0x600), 4);
    EXPECT_EQ(Window_CaptionModeFromFlags(0x200), 1);
    EXPECT_EQ(Window_CaptionModeFromFlags(0x400), 2);
    EXPECT_EQ(Window_CaptionModeFromFlags(0x1), 3);
}

TEST_F(WindowDisplayTest, CursorKindsAndTheMouseLock) {
    StartRunner(WINDOW_OPTION_SHOW_CURSOR, 640, 480);
    ShowAndFocus();
    struct Case {
        int kind;
        WindowCursor shown;
    } cases[] = {{-3, WindowCursor::Cross},    {-20, WindowCursor::Cross}, {-15, WindowCursor::No},
                 {-10, WindowCursor::UpArrow}, {-1, WindowCursor::Hidden}, {0, WindowCursor::Arrow}};
    for (const Case& c : cases) {
        Call(F_WindowSetCursor, {double(c.kind)});
        EXPECT_EQ(Number(F_WindowGetCursor), c.kind);
        EXPECT_EQ(Window()->Cursor(), c.shown) << c.kind;
    }

    // Locked: no cursor, ten quiet updates, then the distance from the centre, put back there.
    Call(F_WindowMouseSetLocked, {1});
    EXPECT_EQ(Window()->Cursor(), WindowCursor::Hidden);
    for (int i = 0; i < 10; ++i) {
        MoveAndUpdate(400, 300);
        EXPECT_EQ(Number(F_WindowMouseGetDeltaX), 0) << i;
    }
    MoveAndUpdate(330, 250);
    EXPECT_EQ(Number(F_WindowMouseGetDeltaX), 10);
    EXPECT_EQ(Number(F_WindowMouseGetDeltaY), 10);
    int x = 0, y = 0;
    Window()->GetCursorPos(&x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);

    Call(F_WindowMouseSetLocked, {0});
    EXPECT_EQ(Window()->Cursor(), WindowCursor::Arrow);
    for (int i = 0; i < 10; ++i) MoveAndUpdate(320, 240);
    MoveAndUpdate(325, 230);
    EXPECT_EQ(Number(F_WindowMouseGetDeltaX), 5) << "unlocked: from the previous update";
    EXPECT_EQ(Number(F_WindowMouseGetDeltaY), -10);
}

TEST_F(WindowDisplayTest, TimingMethodAndSleepMargin) {
    StartRunner();
    for (int method : {5, -1}) {
        Call(F_DisplaySetTimingMethod, {double(method)});
        EXPECT_EQ(Number(F_DisplayGetTimingMethod), 1) << method;
        EXPECT_TRUE(g_FrameTiming.fixedRate.load());
    }
    Call(F_DisplaySetTimingMethod, {2});
    EXPECT_EQ(Number(F_DisplayGetTimingMethod), 2);
    EXPECT_FALSE(g_FrameTiming.fixedRate.load()) << "method 2 turns the frame-statistics pacing off";
    Call(F_DisplaySetTimingMethod, {3});
    EXPECT_TRUE(g_FrameTiming.fixedRate.load());
    const int32_t margin = g_SleepMargin;
    Call(F_DisplaySetSleepMargin, {4});
    EXPECT_EQ(Number(F_DisplayGetSleepMargin), 4);
    g_SleepMargin = margin;
    EXPECT_EQ(Number(F_DisplayReturnZero), 0);
    Call(F_WindowSetColour, {0x123456});
    EXPECT_EQ(g_Window.colour, 0xFF123456u);
    EXPECT_EQ(Number(F_WindowGetColour), 0x123456);
}

TEST_F(WindowDisplayTest, ClientSizeWithoutAWindow) {
    Console().clear();
    EXPECT_EQ(Number(F_WindowGetWidth), 0);
    EXPECT_NE(Console().find("GetClientRect failed (1400)\n"), std::string::npos);
}

} // namespace
