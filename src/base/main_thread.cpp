#include "base/main_thread.h"

#include "base/console.h"

namespace {
thread_local uint32_t t_MainThreadMark = 0;

// Static initialisation runs on the process's first thread: mark it as the program entry would.
const bool g_MarkedAtEntry = (MainThread_Mark(), true);
} // namespace

void MainThread_Mark() {
    t_MainThreadMark = MAIN_THREAD_MARK;
}

bool IsMainThread() {
    return t_MainThreadMark == MAIN_THREAD_MARK;
}

void CheckMainThread(const char* what) {
    if (IsMainThread()) return;
    g_pDebugConsole->Output("THREAD SAFETY ERROR, this code can only be executed on the main thread:\n%s\n",
                            what ? what : "");
}
