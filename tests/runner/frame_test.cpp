#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/job_manager.h"
#include "draw/camera_manager.h"
#include "draw/draw_frame.h"
#include "runner/frame/frame_wait.h"
#include "runner_window_fixture.h"
#include "runtime/error_report.h"

namespace {

// [SECTION] The wait arithmetic

TEST(FrameWait, WaitIsTheRestOfTheFrameClamped) {
    struct Case {
        int32_t fps;
        int64_t used;
        int64_t wait;
    };
    const Case cases[] = {
        {60, 5000, 11666},                                     // 16666.67 - 5000, truncated
        {60, 0, 16666},    {60, 16666, 0},                     // 0.67 left: no whole microsecond
        {60, 20000, 0},                                        // over time: never negative
        {60, 5000000, 0},  {30, 1000, 32333}, {1, 0, 1000000}, // the upper end of the clamp
        {0, 0, 1000000}, // no speed: the whole second, not a division by zero
        {-5, 0, 1000000},  {1000000, 0, 1},   {2000000, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Frame_WaitMicros(c.fps, c.used), c.wait) << c.fps << " fps, " << c.used << " used";
    }
}

TEST(FrameWait, TimingMethodsAndDisplayPacing) {
    struct Case {
        const char* what;
        int32_t method;
        bool active, waitSection, fallback, vsync;
        int32_t refresh, fps;
        bool section;
        int64_t wait;
        int32_t interval;
    };
    // Each case uses 5000 microseconds of its frame; the present interval starts at 7 so that an
    // unchanged one shows.
    const Case cases[] = {
        {"sleep-based display", 1, true, true, true, false, 60, 60, true, 11666, 7},
        {"method 0 never paces by the display", 0, true, true, false, true, 60, 60, true, 11666, 7},
        {"method 2 never waits", 2, false, true, false, false, 60, 60, false, 0, 7},
        {"wait section off", 1, true, false, false, false, 60, 60, false, 0, 7},
        {"vsync at the refresh rate", 1, true, true, false, true, 60, 60, true, 0, 1},
        {"144 Hz at 60: two refreshes", 1, true, true, false, false, 144, 60, true, 0, 2},
        {"method 3 likewise", 3, true, true, false, false, 144, 60, true, 0, 2},
        {"150 Hz at 60: a tie goes down", 1, true, true, false, false, 150, 60, true, 0, 2},
        {"170 Hz at 60: 2.83 rounds up", 1, true, true, false, false, 170, 60, true, 0, 3},
        {"120 Hz at 20: six refreshes, the sleep paces", 1, true, true, false, false, 120, 20, true, 45000,
         0},
        {"120 Hz at 20 with vsync", 1, true, true, false, true, 120, 20, true, 45000, 1},
        {"faster than the display: the sleep stays", 1, true, true, false, false, 60, 144, true, 1944, 0},
    };
    for (const Case& c : cases) {
        FrameWaitInput in{};
        in.timingActive = c.active;
        in.speedSet = c.active;
        in.fps = c.fps;
        in.usedMicros = 5000;
        in.timingMethod = c.method;
        in.waitSection = c.waitSection;
        in.vsyncFallback = c.fallback;
        in.vsync = c.vsync;
        in.refreshRate = c.refresh;
        in.presentInterval = 7;
        const FrameWaitPlan plan = Frame_PlanWait(in);
        EXPECT_EQ(plan.waitSection, c.section) << c.what;
        EXPECT_EQ(plan.waitMicros, c.wait) << c.what;
        EXPECT_EQ(plan.presentInterval, c.interval) << c.what;
    }
}

TEST(FrameWait, RefreshesPerFrame) {
    EXPECT_EQ(Frame_RefreshesPerFrame(60, 60), 1);
    EXPECT_EQ(Frame_RefreshesPerFrame(144, 60), 2);
    EXPECT_EQ(Frame_RefreshesPerFrame(60, 120), 0); // 0.5: a tie goes down
    EXPECT_EQ(Frame_RefreshesPerFrame(60, 100), 1); // 0.6
    EXPECT_EQ(Frame_RefreshesPerFrame(60, 0), 0);
}

// [SECTION] The frame-timing record

TEST(FrameTimingRecord, FixedRateFollowsTheSpeedAndOtherwiseTheClock) {
    Timing_Init();
    Timing_SetFPS(0);
    EXPECT_EQ(Timing_GetFPS(), 30.0); // no speed, nothing measured
    EXPECT_EQ(g_FrameTiming.lastTime.load(), 0);

    Timing_SetFPS(60);
    const int64_t start = g_FrameTiming.lastTime;
    Timing_TickAt(start + 50000); // a slow frame does not change a fixed rate
    EXPECT_EQ(g_FrameTiming.lastTime.load(), start + 16666);
    EXPECT_EQ(g_FrameTiming.lastInterval.load(), 16666);
    Timing_TickAt(0);
    EXPECT_EQ(g_FrameTiming.lastTime.load(), start + 2 * 16666);
    EXPECT_EQ(Timing_GetFPS(), 60.0);

    Timing_SetFixedRate(false); // timing method 2
    const int64_t last = g_FrameTiming.lastTime;
    Timing_TickAt(last + 20000);
    EXPECT_EQ(g_FrameTiming.lastInterval.load(), 20000);
    EXPECT_EQ(Timing_GetFPS(), 50.0);
    Timing_SetFixedRate(true);

    // Without a speed the restart leaves no last time: the next interval is the whole time since
    // the clock started.
    Timing_SetFPS(0);
    const int64_t before = Timing_Time();
    Timing_Tick();
    EXPECT_GE(g_FrameTiming.lastInterval.load(), before);
    EXPECT_EQ(g_FrameTiming.lastInterval.load(), g_FrameTiming.lastTime.load());
    Timing_Reset();
    EXPECT_EQ(g_FrameTiming.lastInterval.load(), 0);
    EXPECT_EQ(Timing_GetFPS(), 30.0);
}

// [SECTION] Frames in-process

class FrameTest : public RunnerWindowTest {
protected:
    void TearDown() override {
        // A room start makes the cameras' script instance on the loaded internal object; it lets the
        // object go here, before a later test frees the object types and the collector frees it.
        g_CameraManager.Reset();
        RunnerWindowTest::TearDown();
    }
};

std::vector<std::string> Sections() {
    std::vector<std::string> names;
    for (int i = 0; i < FrameTiming_SectionCount(); ++i) names.emplace_back(FrameTiming_SectionName(i));
    return names;
}

TEST_F(FrameTest, FramesRunTheirSectionsInOrderAndCountThemselves) {
    StartRunner();
    EXPECT_FALSE(Window()->IsVisible()); // created hidden
    for (int i = 0; i < 10; ++i) {
        FrameTiming_Clear();
        EXPECT_EQ(Turn(), 60);
        EXPECT_EQ(FrameTiming_OpenDepth(), 0);
    }
    EXPECT_EQ(Sections(), (std::vector<std::string>{"TimingWait", "Garbage Collector", "IO&Brelo", "Update",
                                                    "Draw", "Garbage Collector"}));
    EXPECT_TRUE(Window()->IsVisible()); // the first presented frame shows it
    EXPECT_EQ(Display_FramesShown(), 10);
    EXPECT_EQ(g_FrameCount, 10);
    EXPECT_EQ(g_DrawCounter, 10);
    EXPECT_EQ(Frame_Clocks().measuredFrames, 10);
    EXPECT_EQ(IO_GetFrameCounter(), 10);
    EXPECT_GE(Frame_Clocks().frameInterval, 0);
    EXPECT_GE(Frame_Clocks().workTime, 0);
    EXPECT_EQ(Frame_Clocks().stepFps, 60);
    // The fixed rate advanced the record by exactly one frame each time.
    EXPECT_EQ(g_FrameTiming.lastInterval.load(), 16666);
}

TEST_F(FrameTest, RoomChangeCodesAtTheEndOfTheFrame) {
    struct Case {
        int32_t code;
        bool ends;     // the frame answers 60 and the running flag drops
        int32_t after; // the code left for the next frame
    };
    const Case cases[] = {
        {ROOM_CHANGE_END_GAME, true, ROOM_CHANGE_END_GAME},
        {ROOM_CHANGE_ABORT, true, ROOM_CHANGE_ABORT},
        {ROOM_CHANGE_RESTART_GAME, false, ROOM_CHANGE_NONE},
        {ROOM_CHANGE_LOAD_GAME, false, ROOM_CHANGE_NONE},
        {3, false, ROOM_CHANGE_NONE},
    };
    for (const Case& c : cases) {
        StartRunner();
        Turn();
        const int64_t draws = g_DrawCounter;
        const int64_t shown = Display_FramesShown();
        const int64_t measured = Frame_Clocks().measuredFrames;
        g_RoomChangeCode = c.code;
        FrameTiming_Clear();
        EXPECT_EQ(Runner_Frame(), 60) << c.code;
        EXPECT_EQ(g_Running, !c.ends) << c.code;
        EXPECT_EQ(g_RoomChangeCode, c.after) << c.code;
        // A pending change skips the draw and the collection.
        EXPECT_EQ(g_DrawCounter, draws) << c.code;
        // A pending room goto (a code of 0 or more) shows nothing new; the other codes present.
        EXPECT_EQ(Display_FramesShown(), shown + (c.code < 0 ? 1 : 0)) << c.code;
        EXPECT_EQ(Sections(),
                  (std::vector<std::string>{"TimingWait", "Garbage Collector", "IO&Brelo", "Update"}));
        // A frame that ends the game returns before it is measured.
        EXPECT_EQ(Frame_Clocks().measuredFrames, measured + (c.ends ? 0 : 1)) << c.code;
        TearDown();
        SetUp();
    }
}

TEST_F(FrameTest, AStoppedRunEndsTheFrameAfterItsWait) {
    StartRunner();
    g_Running = false;
    FrameTiming_Clear();
    EXPECT_EQ(Runner_Frame(), 60);
    EXPECT_EQ(Sections(), std::vector<std::string>{"TimingWait"});
    EXPECT_EQ(g_FrameCount, 0);
}

TEST_F(FrameTest, DebuggerPauseAndFreezeWhileInactiveSkipTheStep) {
    StartRunner();
    Turn(); // shown and active
    g_DebuggerPause = true;
    FrameTiming_Clear();
    EXPECT_EQ(Turn(), 60);
    EXPECT_EQ(Sections(), std::vector<std::string>{"TimingWait"});
    EXPECT_EQ(g_DrawCounter, 1);
    g_DebuggerPause = false;

    g_OptionFreezeWhenInactive = true;
    Window()->Show(SW_MINIMIZE); // another window becomes the active one
    Runner_ProcessMessages();
    FrameTiming_Clear();
    Turn();
    EXPECT_EQ(Sections(), (std::vector<std::string>{"TimingWait", "Garbage Collector", "IO&Brelo"}));
    EXPECT_EQ(g_DrawCounter, 1);
    Window()->Show(SW_RESTORE);
    Runner_ProcessMessages();
    Turn();
    EXPECT_EQ(g_DrawCounter, 2);
}

TEST_F(FrameTest, MovingToTheSecondDisplayResetsTheDisplayOnceAtTheNextFrame) {
    StartRunner();
    Turn();
    const int resets = Graphics_ResetCount();
    Window()->SetPosition(1920 + 50, 50); // the null desktop's second display
    Turn();                               // the present sees it and asks for a reset
    EXPECT_EQ(g_DisplayResetCountdown, 1);
    EXPECT_EQ(Graphics_ResetCount(), resets);
    Turn(); // done before this frame's step
    EXPECT_EQ(Graphics_ResetCount(), resets + 1);
    Turn();
    Turn();
    EXPECT_EQ(Graphics_ResetCount(), resets + 1);
}

TEST_F(FrameTest, DisplayResetCountdownRunsDownToOneReset) {
    StartRunner();
    const int resets = Graphics_ResetCount();
    g_DisplayResetCountdown = 3;
    Turn();
    EXPECT_EQ(g_DisplayResetCountdown, 2);
    Turn();
    EXPECT_EQ(g_DisplayResetCountdown, 1);
    EXPECT_EQ(Graphics_ResetCount(), resets);
    Turn();
    EXPECT_EQ(g_DisplayResetCountdown, 0);
    EXPECT_EQ(Graphics_ResetCount(), resets + 1);
    Turn();
    EXPECT_EQ(Graphics_ResetCount(), resets + 1);
}

TEST_F(FrameTest, WindowCloseEndsTheMainLoop) {
    StartRunner();
    int frames = 0;
    while (g_Running && frames < 100) {
        Runner_Frame();
        if (++frames == 3) Window()->InjectMessage(WM_CLOSE, 0, 0);
        Runner_ProcessMessages();
    }
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(g_QuitSeen);
    EXPECT_NE(Console().find("###game_end###254\n"), std::string::npos);
    EXPECT_NE(MainWindow_Get(), nullptr); // closing asks to quit; the shut-down destroys the window
}

TEST_F(FrameTest, FramesWaitForTheirMomentAtTheGameSpeed) {
    StartRunner();
    Frame_SetTestNoWait(false);
    Timing_SetFPS(200); // 5 ms frames
    Turn();
    const int64_t start = Timing_Time();
    for (int i = 0; i < 4; ++i) Turn();
    EXPECT_GE(Timing_Time() - start, 4 * 5000 - 5000); // the frame before the loop had started the clock
    EXPECT_EQ(Frame_Clocks().stepFps, 200);
}

// [SECTION] Main-thread jobs in the wait

std::vector<int>& JobLog() {
    static std::vector<int> log;
    return log;
}
void LogJob(void* argument) {
    JobLog().push_back(static_cast<int>(reinterpret_cast<intptr_t>(argument)));
}
void* Arg(int n) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(n));
}

TEST_F(FrameTest, MainThreadJobsRunInTheWaitAfterTheirTokens) {
    StartRunner();
    JobLog().clear();
    JobManager& jobs = *g_pJobManager;
    const int32_t token = jobs.NewTaskToken();
    EXPECT_GE(jobs.SubmitJob(LogJob, Arg(1), token, nullptr, 0, true), 0);
    EXPECT_GE(jobs.SubmitJob(LogJob, Arg(2), token, nullptr, 0, true), 0);
    // The follow-up waits for the group: the producer's own reference and both jobs'.
    EXPECT_GE(jobs.SubmitJob(LogJob, Arg(3), -1, &token, 1, true), 0);
    EXPECT_EQ(jobs.SubmitJob(nullptr, nullptr, -1, nullptr, 0, true), -1);
    EXPECT_EQ(JobLog(), std::vector<int>{}); // only the wait runs them

    // Without a wait each frame makes its one attempt.
    Turn();
    EXPECT_EQ(JobLog(), std::vector<int>{1});
    Turn();
    Turn();
    EXPECT_EQ(JobLog(), (std::vector<int>{1, 2}));
    EXPECT_EQ(jobs.QueuedMainThreadJobs(), 1);
    jobs.ReleaseTaskToken(token);
    Turn();
    EXPECT_EQ(JobLog(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(jobs.QueuedMainThreadJobs(), 0);
}

TEST_F(FrameTest, JobsWithAZeroBudgetStillGetOneAttempt) {
    JobManager_Create();
    JobLog().clear();
    for (int i = 0; i < 3; ++i) g_pJobManager->SubmitJob(LogJob, Arg(i), -1, nullptr, 0, true);
    EXPECT_EQ(g_pJobManager->RunMainThreadJobs(0), 0);
    EXPECT_EQ(JobLog(), std::vector<int>{0});
    EXPECT_GT(g_pJobManager->RunMainThreadJobs(1000000), 0);
    EXPECT_EQ(JobLog(), (std::vector<int>{0, 1, 2}));
}

TEST_F(FrameTest, MissingTokensAreReportedAndTheJobStillRuns) {
    JobManager_Create();
    JobLog().clear();
    g_ErrorsSuppressed = true;
    g_ErrorOccurred = false;
    g_pJobManager->SubmitJob(LogJob, Arg(9), 123456, nullptr, 0, true);
    EXPECT_TRUE(g_ErrorOccurred); // acquire: the token does not exist
    g_ErrorOccurred = false;
    g_pJobManager->RunMainThreadJobs(0);
    EXPECT_EQ(JobLog(), std::vector<int>{9});
    EXPECT_TRUE(g_ErrorOccurred); // and its release neither
    // A count that reached 1 leaves the table at its release; a second release is reported.
    const int32_t token = g_pJobManager->NewTaskToken();
    g_ErrorOccurred = false;
    g_pJobManager->ReleaseTaskToken(token);
    EXPECT_FALSE(g_ErrorOccurred);
    g_pJobManager->ReleaseTaskToken(token);
    EXPECT_TRUE(g_ErrorOccurred);
    g_ErrorsSuppressed = false;
    g_ErrorOccurred = false;
}

} // namespace
