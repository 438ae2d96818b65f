// Runner threads: every thread of the runner is started through Thread_Start ("GC Thread",
// "Debugger Thread", "Job Worker Thread", the audio library's threads). The name is accepted and
// not applied; the priority (0 below normal, 1 normal, 2 time-critical) is left to the system,
// which runs every runner thread at normal priority.
//
// Each record carries a wait object: a re-entrant lock with its depth and a condition variable.
// Lock/Unlock take and leave the lock; Wait gives up every hold of the caller, sleeps until Signal
// or the timeout, and returns holding nothing. Signal wakes only a thread that is flagged as
// waiting, so a signal given while nobody waits is not kept: a waiter that must not miss one checks
// its condition and calls Wait under the lock the signaller takes too.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/sync.h"

// A thread that spins waiting for another tells the processor so (the core's other hardware thread
// runs meanwhile, and leaving the loop costs no misspeculation).
inline void Thread_SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

class RunnerThread {
public:
    using Procedure = int (*)(void* argument);

    RunnerThread() = default;
    // Joins a thread still running (its owner normally joins it first).
    ~RunnerThread();
    RunnerThread(const RunnerThread&) = delete;
    RunnerThread& operator=(const RunnerThread&) = delete;

    void Lock();
    void Unlock();
    // Timeout in microseconds, taken in whole milliseconds (a negative one waits without limit)
    // -> 0 woken by Signal, 1 timed out, -1 failed.
    int Wait(int64_t timeoutMicros);
    void Signal();
    // Waits without limit for the thread to end.
    void Join();
    // Lets go of the thread handle without waiting (a running thread goes on by itself).
    void Close();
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

    // The wait object; it lives with the record, so a record whose thread could not start can
    // still be locked.
    std::recursive_mutex m_waitLock;
    std::condition_variable_any m_waitSignal;
    std::atomic<int32_t> m_lockDepth{0};
};

bool Thread_Start(RunnerThread* thread, RunnerThread::Procedure procedure, void* argument, const char* name,
                  int priority);

// The number of hardware threads (at least 1).
int32_t Thread_HardwareConcurrency();
// Tests stand in a machine of n hardware threads; 0 gives the real number back.
void Thread_SetHardwareConcurrency(int32_t n);
void Thread_SleepMs(int32_t milliseconds);
