// The main thread: the thread that carries the mark 0x1337C0DE in its thread-local slot.
//
// The process's first thread carries the mark from static initialisation on (Linux runs static
// initialisers on it, so it is the thread main() runs on); Runner_StartUp stores it again on the
// thread that starts the runner. Only one thread should ever carry it.
#pragma once

#include <cstdint>

constexpr uint32_t MAIN_THREAD_MARK = 0x1337C0DE;

void MainThread_Mark();
bool IsMainThread();
// On a thread without the mark prints "THREAD SAFETY ERROR, this code can only be executed on the
// main thread:\n%s\n" on the debug console; never throws or stops.
void CheckMainThread(const char* what);
