// The native stack guard. Byte code that recurses through native code (a built-in that runs
// scripts, a method, an event) nests executions on the native stack. Linux gives a thread no
// exception it could catch when that stack runs out, so every execution first checks how much of
// the thread's stack is left and, when it runs short, ends the process the way a caught
// stack-overflow exception would: the text on standard output with its terminating zero, the
// debugger output, the report (a message box, or headless the runtime error report), exit code 1.
#include <pthread.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/debug_output.h"
#include "platform/dialogs.h"
#include "runtime/bytecode/handlers.h"
#include "runtime/bytecode/vm_services.h"
#include "runtime/code_entry.h"
#include "runtime/error_report.h"

namespace {

// Left for the reports and whatever native code the last execution calls.
constexpr uintptr_t kReserve = 512 * 1024;

// The lowest usable address of this thread's stack; 0 when it cannot be told.
uintptr_t StackLimit() {
    thread_local uintptr_t limit = 1; // 1: not asked yet
    if (limit != 1) return limit;
    limit = 0;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* base = nullptr;
        size_t size = 0;
        size_t guard = 0;
        if (pthread_attr_getstack(&attr, &base, &size) == 0 && base) {
            pthread_attr_getguardsize(&attr, &guard);
            limit = reinterpret_cast<uintptr_t>(base) + guard;
        }
        pthread_attr_destroy(&attr);
    }
    return limit;
}

[[noreturn]] void StackOverflow(CCode* code) {
    static const char kText[] = "Stack Overflow detected!!! exiting...";
    fwrite(kText, 1, sizeof kText, stdout); // with its terminating zero
    fflush(stdout);
    platform::DebugOutput_Write(kText);
    const char* name = code && code->m_name ? code->m_name : "<unknown>";
    const bool headless = !g_VMServices.headless || g_VMServices.headless();
    if (!headless) {
        platform::Dialog_MessageBox(name, "Stack overflow...");
    } else {
        // Shown, not raised: nothing may unwind through a stack this deep.
        ReportRuntimeErrorAndContinue("Stack overflow detected - %s", name);
    }
    fflush(nullptr);
    _Exit(1);
}

} // namespace

void VM_CheckNativeStack(CCode* code) {
    const uintptr_t limit = StackLimit();
    if (limit == 0) return;
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (here > limit && here - limit > kReserve) return;
    StackOverflow(code);
}
