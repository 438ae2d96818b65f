#include "base/thread.h"

#include <chrono>
#include <system_error>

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

int RunnerThread::Wait(int64_t timeoutMicros) {
    std::unique_lock<std::mutex> lock(m_waitLock);
    m_waiting = 1;
    bool woken;
    if (timeoutMicros < 0) {
        m_waitSignal.wait(lock, [this] { return m_signalled; });
        woken = true;
    } else {
        woken = m_waitSignal.wait_for(lock, std::chrono::microseconds(timeoutMicros),
                                      [this] { return m_signalled; });
    }
    m_signalled = false;
    m_waiting = 0;
    return woken ? 0 : 1;
}

void RunnerThread::Signal() {
    std::lock_guard<std::mutex> lock(m_waitLock);
    m_signalled = true;
    m_waitSignal.notify_one();
}

void RunnerThread::Join() {
    if (!m_handle) return;
    if (m_handle->joinable()) m_handle->join();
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
