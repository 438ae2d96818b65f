#include "base/main_thread.h"

#include "base/console.h"

thread_local constinit uint32_t t_MainThreadMark = 0;

namespace {
// Static initialisation runs on the process's first thread: mark it as the program entry would.
const bool g_MarkedAtEntry = (MainThread_Mark(), true);
} // namespace

void MainThread_Mark() {
    t_MainThreadMark = MAIN_THREAD_MARK;
}

void CheckMainThreadReport(const char* what) {
    g_pDebugConsole->Output("THREAD SAFETY ERROR, this code can only be executed on the main thread:\n%s\n",
                            what ? what : "");
}
