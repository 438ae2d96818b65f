// Runner threads: every thread of the runner is started through Thread_Start. The name is
// accepted and not applied; the priority (0 below normal, 1 normal, 2 time-critical) is left to
// the system, which runs every runner thread at normal priority.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/sync.h"

class RunnerThread {
public:
    using Procedure = int (*)(void* argument);

    RunnerThread() = default;
    ~RunnerThread();
    RunnerThread(const RunnerThread&) = delete;
    RunnerThread& operator=(const RunnerThread&) = delete;

    // Sleeps until Signal or the timeout (microseconds; negative: no limit): 0 woken, 1 timed out.
    int Wait(int64_t timeoutMicros);
    void Signal();
    void Join();
    // Signal, then the stop flag under the terminate mutex.
    void RequestStop();
    bool StopRequested();

    std::thread* m_handle = nullptr;
    uint32_t m_lastError = 0;
    uint8_t m_stop = 0;
    std::atomic<uint8_t> m_running{0};
    uint8_t m_passSelf = 0; // the procedure receives the record instead of the argument
    void* m_argument = nullptr;
    Procedure m_procedure = nullptr;
    Mutex m_termMutex{"TermMutex"};
    std::atomic<uint8_t> m_waiting{0};
    std::mutex m_waitLock;
    std::condition_variable m_waitSignal;
    bool m_signalled = false;
};

bool Thread_Start(RunnerThread* thread, RunnerThread::Procedure procedure, void* argument, const char* name,
                  int priority);
