// The runner's process-wide state that the runtime reads: the main-thread mark and the running
// flag.
//
// The main thread is marked once at start-up (Runner_MarkMainThread). Until some thread is marked,
// every thread counts as the main thread, so tools and tests that never start the runner work.
#pragma once

// Marks the calling thread as the main thread.
void Runner_MarkMainThread();
bool IsMainThread();
// Off the main thread: "THREAD SAFETY ERROR, this code can only be executed on the main
// thread:\n%s\n" on the debug console. Never throws or stops.
void CheckMainThread(const char* text);

// 1 while the main loop runs (Run_Start sets it).
bool Runner_IsRunning();
void Runner_SetRunning(bool running);
