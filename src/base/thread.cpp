#include "base/thread.h"

#include <chrono>
#include <system_error>

namespace {

std::atomic<int32_t> g_HardwareConcurrencyOverride{0};

} // namespace

RunnerThread::~RunnerThread() {
    Join();
}

bool Thread_Start(RunnerThread* thread, RunnerThread::Procedure procedure, void* argument, const char*, int) {
    thread->m_procedure = procedure;
    thread->m_argument = argument;
    thread->m_running = 1;
    try {
        thread->m_handle = new std::thread([thread] {
            thread->m_procedure(thread->m_passSelf ? thread : thread->m_argument);
            thread->m_running = 0;
        });
    } catch (const std::system_error& e) {
        thread->m_lastError = static_cast<uint32_t>(e.code().value());
        thread->m_running = 0;
        return false;
    }
    return true;
}

void RunnerThread::Lock() {
    m_waitLock.lock();
    ++m_lockDepth;
}

void RunnerThread::Unlock() {
    --m_lockDepth;
    m_waitLock.unlock();
}

int RunnerThread::Wait(int64_t timeoutMicros) {
    const int64_t milliseconds = timeoutMicros < 0 ? -1 : timeoutMicros / 1000;
    try {
        Lock();
        // Every hold of the caller but this one is given up; the sleep gives up the last.
        while (m_lockDepth > 1) Unlock();
        m_waiting = 1;
        const auto signalled = [this] { return m_waiting == 0; }; // Signal clears the flag
        bool woken = true;
        if (milliseconds < 0) {
            m_waitSignal.wait(m_waitLock, signalled);
        } else {
            woken = m_waitSignal.wait_for(m_waitLock, std::chrono::milliseconds(milliseconds), signalled);
        }
        m_waiting = 0;
        Unlock();
        return woken ? 0 : 1;
    } catch (const std::system_error&) {
        return -1;
    }
}

void RunnerThread::Signal() {
    std::lock_guard<std::recursive_mutex> guard(m_waitLock);
    if (m_waiting) {
        m_waiting = 0;
        m_waitSignal.notify_one();
    }
}

void RunnerThread::Join() {
    if (!m_handle) return;
    if (m_handle->joinable()) m_handle->join();
    delete m_handle;
    m_handle = nullptr;
}

void RunnerThread::Close() {
    if (!m_handle) return;
    if (m_handle->joinable()) m_handle->detach();
    delete m_handle;
    m_handle = nullptr;
}

void RunnerThread::RequestStop() {
    Signal();
    std::lock_guard<Mutex> lock(m_termMutex);
    m_stop = 1;
}

bool RunnerThread::StopRequested() {
    std::lock_guard<Mutex> lock(m_termMutex);
    return m_stop != 0;
}

int32_t Thread_HardwareConcurrency() {
    const int32_t injected = g_HardwareConcurrencyOverride;
    if (injected > 0) return injected;
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int32_t>(n) : 1;
}

void Thread_SetHardwareConcurrency(int32_t n) {
    g_HardwareConcurrencyOverride = n > 0 ? n : 0;
}

void Thread_SleepMs(int32_t milliseconds) {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
