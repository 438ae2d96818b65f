// The thread wrapper: the wait object's signal and timeout, a wait that gives up every hold of its
// caller, the stop request, and the record passed to its own procedure.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/thread.h"

namespace {

// Spins until the record's thread sleeps in Wait.
void UntilWaiting(RunnerThread& thread) {
    while (!thread.m_waiting) std::this_thread::yield();
}

TEST(RunnerThread, SignalWakesAWaiterAndIsNotKeptWithoutOne) {
    RunnerThread thread;
    std::atomic<int> result{-2};
    std::thread waiter([&] { result = thread.Wait(-1); });
    UntilWaiting(thread);
    thread.Signal();
    waiter.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(thread.m_waiting, 0);

    // A signal given while nobody waits is lost: the next wait runs to its timeout.
    thread.Signal();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(thread.Wait(20000), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

TEST(RunnerThread, TimeoutsAreWholeMilliseconds) {
    RunnerThread thread;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(thread.Wait(999), 1); // 0 ms: times out at once
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST(RunnerThread, WaitGivesUpEveryHoldOfItsCaller) {
    RunnerThread thread;
    std::atomic<bool> taken{false};
    std::thread holder([&] {
        thread.Lock();
        thread.Lock();
        EXPECT_EQ(thread.m_lockDepth, 2);
        thread.Wait(-1); // returns holding nothing
        EXPECT_EQ(thread.m_lockDepth, 0);
    });
    UntilWaiting(thread);
    // The sleeper holds nothing: another thread takes the lock and signals under it.
    thread.Lock();
    taken = true;
    thread.Signal();
    thread.Unlock();
    holder.join();
    EXPECT_TRUE(taken);
    // Nobody holds it afterwards.
    std::thread([&] {
        EXPECT_TRUE(thread.m_waitLock.try_lock());
        thread.m_waitLock.unlock();
    }).join();
}

TEST(RunnerThread, StartedThreadRunsUntilAskedToStop) {
    RunnerThread thread;
    thread.m_passSelf = 1;
    static std::atomic<int> loops{0};
    loops = 0;
    const auto procedure = [](void* record) -> int {
        auto* self = static_cast<RunnerThread*>(record); // the record itself, not the argument
        while (!self->StopRequested()) {
            ++loops;
            self->Wait(1000);
        }
        return 0;
    };
    ASSERT_TRUE(Thread_Start(&thread, procedure, nullptr, "Test Thread", 1));
    while (loops == 0) std::this_thread::yield();
    EXPECT_EQ(thread.m_running, 1);
    thread.RequestStop();
    EXPECT_TRUE(thread.StopRequested());
    thread.Join();
    EXPECT_EQ(thread.m_running, 0);
    EXPECT_EQ(thread.m_handle, nullptr);
}

TEST(RunnerThread, HardwareConcurrencyCanBeStoodIn) {
    EXPECT_GE(Thread_HardwareConcurrency(), 1);
    Thread_SetHardwareConcurrency(16);
    EXPECT_EQ(Thread_HardwareConcurrency(), 16);
    Thread_SetHardwareConcurrency(0);
    EXPECT_EQ(Thread_HardwareConcurrency(),
              static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency())));
}

} // namespace
