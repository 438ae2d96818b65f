// The job manager inside a running runner, with the runtime's error reporter behind its token
// reports: a refused token raises nothing on the main thread and its job still runs; a worker
// reports while the main thread runs frames, and the game goes on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "base/job_manager.h"
#include "runner/options.h"
#include "runner_window_fixture.h"
#include "runtime/error_report.h"
#include "runtime/error_show.h"

namespace {

std::mutex g_ConsoleLock;

class JobsInTheRunnerTest : public RunnerWindowTest {
protected:
    void SetUp() override {
        RunnerWindowTest::SetUp();
        // Workers print too.
        Console_SetOutputHook([](const char* text) {
            std::lock_guard<std::mutex> guard(g_ConsoleLock);
            Console() += text;
        });
        g_Headless = true; // reports show no dialog
    }
    void TearDown() override {
        while (g_pJobManager->PendingJobs() > 0) {
            g_pJobManager->RunMainThreadJobs(1000);
            std::this_thread::yield();
        }
        g_Headless = false;
        g_ErrorOccurredVariable = false;
        RunnerWindowTest::TearDown();
    }
};

std::atomic<int> g_Ran{0};
void CountJob(void*) {
    ++g_Ran;
}
// Runs until the main thread has run two frames meanwhile (however slow a frame is), or 5 s.
std::atomic<int> g_FramesRun{0};
void SlowJob(void*) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (g_FramesRun < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ++g_Ran;
}

TEST_F(JobsInTheRunnerTest, RefusedTokenRaisesNothingAndTheJobIsQueued) {
    StartRunner();
    g_Ran = 0;
    int64_t id = -1;
    EXPECT_NO_THROW(id = g_pJobManager->SubmitJob(CountJob, nullptr, 987654, nullptr, 0, true));
    EXPECT_GE(id, 0);
    EXPECT_NE(Console().find("JobManager::AcquireTaskToken() - token 987654 doesn't exist\n"),
              std::string::npos)
        << Console();
    EXPECT_EQ(g_pJobManager->QueuedMainThreadJobs(), 1);
    // The frame's wait runs it; the release that finds no token raises nothing out of the frame.
    EXPECT_NO_THROW(Turn());
    EXPECT_EQ(g_Ran, 1);
    EXPECT_NE(Console().find("JobManager::ReleaseTaskToken() - token 987654 doesn't exist\n"),
              std::string::npos);
    EXPECT_EQ(g_RoomChangeCode, ROOM_CHANGE_NONE);
}

TEST_F(JobsInTheRunnerTest, WorkerReportsWhileTheMainThreadRunsFrames) {
    StartRunner();
    g_Ran = 0;
    g_FramesRun = 0;
    for (int i = 0; i < 4; ++i) g_pJobManager->SubmitJob(SlowJob, nullptr, 5000 + i, nullptr, 0, false);
    int frames = 0;
    while (g_pJobManager->PendingJobs() > 0) {
        Turn();
        g_FramesRun = ++frames;
    }
    EXPECT_EQ(g_Ran, 4);
    EXPECT_GT(frames, 1);
    // Shown, not raised and not ending the game.
    EXPECT_NE(Console().find("JobManager::ReleaseTaskToken() - token 5003 doesn't exist\n"),
              std::string::npos);
    EXPECT_EQ(g_RoomChangeCode, ROOM_CHANGE_NONE);
    EXPECT_FALSE(g_ErrorAborting);
    EXPECT_TRUE(g_Running);
}

} // namespace
