// The job manager on pools of stood-in sizes: worker counts, token reports that let the job run,
// dependencies that hold a job while later ones run, a large token group and its follow-up, the
// ring's growth across its wrap, idle threads that end and come back, and the main-thread queue.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/console.h"
#include "base/job_manager.h"
#include "base/thread.h"

namespace {

// Console lines of every thread (the reports of base errors go to the error console here).
struct Lines {
    std::mutex lock;
    std::string text;
};
Lines& TheLines() {
    static Lines lines;
    return lines;
}

class JobManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        {
            std::lock_guard<std::mutex> guard(TheLines().lock);
            TheLines().text.clear();
        }
        Console_SetOutputHook([](const char* text) {
            std::lock_guard<std::mutex> guard(TheLines().lock);
            TheLines().text += text;
        });
    }
    void TearDown() override {
        manager_.reset(); // joins the pool before the hook goes
        Console_SetOutputHook(nullptr);
        Thread_SetHardwareConcurrency(0);
    }

    JobManager& Make(int32_t hardwareThreads) {
        Thread_SetHardwareConcurrency(hardwareThreads);
        manager_ = std::make_unique<JobManager>();
        manager_->Init();
        return *manager_;
    }

    static std::string Printed() {
        std::lock_guard<std::mutex> guard(TheLines().lock);
        return TheLines().text;
    }

    // Until every job has run (main-thread jobs run here).
    static void Drain(JobManager& jobs) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (jobs.PendingJobs() > 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), limit) << "jobs never finished";
            jobs.RunMainThreadJobs(1000);
            std::this_thread::yield();
        }
    }

    std::unique_ptr<JobManager> manager_;
};

// A job that appends its number to a shared list.
struct Log {
    std::mutex lock;
    std::vector<int> order;
};
struct Entry {
    Log* log;
    int n;
};
void LogJob(void* argument) {
    auto* entry = static_cast<Entry*>(argument);
    std::lock_guard<std::mutex> guard(entry->log->lock);
    entry->log->order.push_back(entry->n);
}

TEST_F(JobManagerTest, PoolIsTwoFewerThanTheHardwareThreadsAndAtLeastOne) {
    const struct { int32_t hardware, workers; } cases[] = {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {16, 14}};
    for (const auto& c : cases) {
        EXPECT_EQ(Make(c.hardware).WorkerCount(), c.workers) << c.hardware << " hardware threads";
    }
}

TEST_F(JobManagerTest, UnknownTokensAreReportedAndTheJobStillRuns) {
    for (bool mainThread : {true, false}) {
        SCOPED_TRACE(mainThread ? "main-thread job" : "pool job");
        JobManager& jobs = Make(4);
        Log log;
        Entry entry{&log, 7};
        EXPECT_GE(jobs.SubmitJob(LogJob, &entry, 4321, nullptr, 0, mainThread), 0);
        EXPECT_NE(Printed().find("JobManager::AcquireTaskToken() - token 4321 doesn't exist\n"),
                  std::string::npos);
        Drain(jobs);
        EXPECT_EQ(log.order, std::vector<int>{7});
        // Its release after the run finds no token either.
        EXPECT_NE(Printed().find("JobManager::ReleaseTaskToken() - token 4321 doesn't exist\n"),
                  std::string::npos);
        SetUp();
    }
}

TEST_F(JobManagerTest, TokensLeaveAtTheirLastReleaseAndASecondReleaseIsReported) {
    JobManager& jobs = Make(4);
    const int32_t token = jobs.NewTaskToken();
    jobs.AcquireTaskToken(token);
    jobs.ReleaseTaskToken(token);
    EXPECT_TRUE(jobs.TokenExists(token));
    jobs.ReleaseTaskToken(token);
    EXPECT_FALSE(jobs.TokenExists(token));
    EXPECT_EQ(Printed(), "");
    jobs.ReleaseTaskToken(token);
    EXPECT_NE(Printed().find("JobManager::ReleaseTaskToken() - token " + std::to_string(token) +
                             " doesn't exist\n"),
              std::string::npos);
    // Ids count up from 0.
    EXPECT_EQ(jobs.NewTaskToken(), token + 1);
}

TEST_F(JobManagerTest, AJobWaitingForATokenStaysQueuedWhileLaterJobsRun) {
    for (bool mainThread : {true, false}) {
        SCOPED_TRACE(mainThread ? "main-thread queue" : "one pool worker");
        JobManager& jobs = Make(3); // one worker: every pool job shares its ring
        Log log;
        Entry entries[3] = {{&log, 1}, {&log, 2}, {&log, 3}};
        const int32_t token = jobs.NewTaskToken();
        jobs.SubmitJob(LogJob, &entries[0], -1, &token, 1, mainThread);
        jobs.SubmitJob(LogJob, &entries[1], -1, nullptr, 0, mainThread);
        jobs.SubmitJob(LogJob, &entries[2], -1, nullptr, 0, mainThread);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (jobs.PendingJobs() > 1 && std::chrono::steady_clock::now() < limit) {
            jobs.RunMainThreadJobs(1000);
            std::this_thread::yield();
        }
        {
            std::lock_guard<std::mutex> guard(log.lock);
            EXPECT_EQ(log.order, (std::vector<int>{2, 3}));
        }
        EXPECT_EQ(jobs.PendingJobs(), 1);
        jobs.ReleaseTaskToken(token);
        Drain(jobs);
        EXPECT_EQ(log.order, (std::vector<int>{2, 3, 1}));
    }
}

struct Group {
    std::atomic<int32_t> ran{0};
    std::atomic<int32_t> seenByFollowUp{-1};
};
void CountJob(void* argument) {
    static_cast<Group*>(argument)->ran.fetch_add(1);
}
void FollowUpJob(void* argument) {
    auto* group = static_cast<Group*>(argument);
    group->seenByFollowUp = group->ran.load();
}

TEST_F(JobManagerTest, FollowUpOfATokenGroupRunsAfterEveryJobOfIt) {
    JobManager& jobs = Make(8);
    constexpr int32_t kJobs = 10000;
    Group group;
    const int32_t token = jobs.NewTaskToken();
    for (int32_t i = 0; i < kJobs; ++i)
        ASSERT_GE(jobs.SubmitJob(CountJob, &group, token, nullptr, 0, false), 0);
    jobs.ReleaseTaskToken(token); // the producer's own reference
    jobs.SubmitJob(FollowUpJob, &group, -1, &token, 1, false);
    Drain(jobs);
    EXPECT_EQ(group.ran, kJobs);
    EXPECT_EQ(group.seenByFollowUp, kJobs);
    EXPECT_FALSE(jobs.TokenExists(token));
    EXPECT_EQ(Printed(), "");
}

TEST_F(JobManagerTest, RingKeepsItsOrderWhenItGrowsAcrossItsWrap) {
    JobManager& jobs = Make(4);
    Log log;
    std::vector<Entry> entries;
    for (int i = 0; i < 40; ++i) entries.push_back({&log, i});
    // Five jobs, three run: the head stands at 3, so the next ones wrap before the ring doubles.
    for (int i = 0; i < 5; ++i) jobs.SubmitJob(LogJob, &entries[i], -1, nullptr, 0, true);
    for (int i = 0; i < 3; ++i) jobs.RunMainThreadJobs(0);
    for (int i = 5; i < 40; ++i) jobs.SubmitJob(LogJob, &entries[i], -1, nullptr, 0, true);
    EXPECT_EQ(jobs.QueuedMainThreadJobs(), 37);
    Drain(jobs);
    std::vector<int> expected;
    for (int i = 0; i < 40; ++i) expected.push_back(i);
    EXPECT_EQ(log.order, expected);
}

TEST_F(JobManagerTest, MainThreadJobsRunOnlyInsideRunMainThreadJobsOneWithABudgetOfZero) {
    JobManager& jobs = Make(4);
    Log log;
    Entry entries[3] = {{&log, 0}, {&log, 1}, {&log, 2}};
    for (Entry& entry : entries) jobs.SubmitJob(LogJob, &entry, -1, nullptr, 0, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(log.order.empty());
    EXPECT_EQ(jobs.RunMainThreadJobs(0), 0);
    EXPECT_EQ(log.order, std::vector<int>{0});
    EXPECT_GT(jobs.RunMainThreadJobs(1000000), 0);
    EXPECT_EQ(log.order, (std::vector<int>{0, 1, 2}));
}

TEST_F(JobManagerTest, NewJobsGoToTheWorkerWithTheFewestQueued) {
    JobManager& jobs = Make(4); // two workers
    Log log;
    Entry entries[2] = {{&log, 1}, {&log, 2}};
    const int32_t token = jobs.NewTaskToken();
    // Neither worker is idle yet: the first of equals takes the blocked job, the other the next.
    jobs.SubmitJob(LogJob, &entries[0], -1, &token, 1, false);
    EXPECT_EQ(jobs.WorkerThreadStarts(0), 1);
    jobs.SubmitJob(LogJob, &entries[1], -1, nullptr, 0, false);
    EXPECT_EQ(jobs.WorkerThreadStarts(1), 1);
    jobs.ReleaseTaskToken(token);
    Drain(jobs);
    EXPECT_EQ(log.order.size(), 2u);
}

// The idle clock of the next test, moved by hand.
std::atomic<int64_t> g_IdleClock{0};
int64_t IdleClock() {
    return g_IdleClock.load();
}

// Until the worker reaches the state.
void WaitForState(JobManager& jobs, int32_t worker, int32_t state) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (jobs.WorkerState(worker) != state) {
        ASSERT_LT(std::chrono::steady_clock::now(), limit) << "worker never reached state " << state;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST_F(JobManagerTest, AnIdleWorkerEndsItsThreadAndTheNextJobStartsANewOne) {
    JobManager& jobs = Make(3);
    g_IdleClock = 1000000;
    jobs.SetIdleTiming({IdleClock, 1000, 2000}); // idle over 1 ms ends it; it wakes every 2 ms
    Log log;
    Entry entries[3] = {{&log, 1}, {&log, 2}, {&log, 3}};

    jobs.SubmitJob(LogJob, &entries[0], -1, nullptr, 0, false);
    EXPECT_EQ(jobs.WorkerThreadStarts(0), 1);
    WaitForState(jobs, 0, JOB_WORKER_IDLE);
    // Idle, but not for longer than the limit: the thread stays while the clock stands still.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(jobs.WorkerState(0), JOB_WORKER_IDLE);
    g_IdleClock += 1001;
    WaitForState(jobs, 0, JOB_WORKER_ENDED);
    // The main thread's wait reaps the ended thread; the next job starts a new one.
    jobs.RunMainThreadJobs(0);
    EXPECT_EQ(jobs.WorkerState(0), JOB_WORKER_NO_THREAD);
    jobs.SubmitJob(LogJob, &entries[1], -1, nullptr, 0, false);
    EXPECT_EQ(jobs.WorkerThreadStarts(0), 2);
    Drain(jobs);

    // Ended and not reaped: the submission itself replaces the thread.
    WaitForState(jobs, 0, JOB_WORKER_IDLE);
    g_IdleClock += 1001;
    WaitForState(jobs, 0, JOB_WORKER_ENDED);
    jobs.SubmitJob(LogJob, &entries[2], -1, nullptr, 0, false);
    EXPECT_EQ(jobs.WorkerThreadStarts(0), 3);
    Drain(jobs);
    EXPECT_EQ(log.order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Printed().find("restarted incorrectly"), std::string::npos);
}

} // namespace
