// The main thread: the thread that carries the mark 0x1337C0DE in its thread-local slot.
//
// The process's first thread carries the mark from static initialisation on (Linux runs static
// initialisers on it, so it is the thread main() runs on); Runner_StartUp stores it again on the
// thread that starts the runner. Only one thread should ever carry it.
#pragma once

#include <cstdint>

constexpr uint32_t MAIN_THREAD_MARK = 0x1337C0DE;

void MainThread_Mark();

// The mark itself: constant-initialised (0), so a read is one thread-relative load, inlined where
// the check stands on a hot path.
extern thread_local constinit uint32_t t_MainThreadMark;
inline bool IsMainThread() {
    return t_MainThreadMark == MAIN_THREAD_MARK;
}
// On a thread without the mark prints "THREAD SAFETY ERROR, this code can only be executed on the
// main thread:\n%s\n" on the debug console; never throws or stops.
void CheckMainThreadReport(const char* what);
inline void CheckMainThread(const char* what) {
    if (!IsMainThread()) [[unlikely]]
        CheckMainThreadReport(what);
}
