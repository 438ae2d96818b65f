#include "runner/runner_state.h"

#include <atomic>

#include "runner/console.h"

namespace {

constexpr unsigned kMainThreadMark = 0x1337C0DE;

std::atomic<bool> g_MainThreadMarked{false};
thread_local unsigned t_ThreadMark = 0;
bool g_Running = false;

}  // namespace

void Runner_MarkMainThread() {
    t_ThreadMark = kMainThreadMark;
    g_MainThreadMarked.store(true, std::memory_order_release);
}

bool IsMainThread() {
    return t_ThreadMark == kMainThreadMark || !g_MainThreadMarked.load(std::memory_order_acquire);
}

void CheckMainThread(const char* text) {
    if (IsMainThread()) return;
    g_pDebugConsole->Output("THREAD SAFETY ERROR, this code can only be executed on the main thread:\n%s\n", text);
}

bool Runner_IsRunning() { return g_Running; }
void Runner_SetRunning(bool running) { g_Running = running; }
