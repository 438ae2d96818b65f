#include "runner/crash/crash_filter.h"

#include <execinfo.h>
#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "runner/crash/crash_info.h"
#include "runner/crash/minidump.h"
#include "runner/host_paths.h"
#include "runner/options.h"
#include "runtime/bytecode_hooks.h"
#include "runtime/stack_trace.h"

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kCallstackDepth = 100; // debug_get_callstack's default
constexpr size_t kAlternateStackSize = 256 * 1024;
alignas(16) char g_AlternateStack[kAlternateStackSize]; // the handlers' stack, a stack overflow's too

// Windows exception codes.
constexpr uint32_t kAccessViolation = 0xC0000005;
constexpr uint32_t kInPageError = 0xC0000006;
constexpr uint32_t kDatatypeMisalignment = 0x80000002;
constexpr uint32_t kIllegalInstruction = 0xC000001D;
constexpr uint32_t kPrivilegedInstruction = 0xC0000096;
constexpr uint32_t kArrayBoundsExceeded = 0xC000008C;
constexpr uint32_t kFloatDenormalOperand = 0xC000008D;
constexpr uint32_t kFloatDivideByZero = 0xC000008E;
constexpr uint32_t kFloatInexactResult = 0xC000008F;
constexpr uint32_t kFloatInvalidOperation = 0xC0000090;
constexpr uint32_t kFloatOverflow = 0xC0000091;
constexpr uint32_t kFloatUnderflow = 0xC0000093;
constexpr uint32_t kIntegerDivideByZero = 0xC0000094;
constexpr uint32_t kIntegerOverflow = 0xC0000095;
constexpr uint32_t kFatalAppExit = 0x40000015;

volatile sig_atomic_t g_InFilter = 0;
bool g_Installed = false;

// Standard output without its lock: the fault may have struck while another thread held it.
void Print(const char* text) {
    fputs_unlocked(text, stdout);
}

void* InstructionOf(const void* context) {
#if defined(__x86_64__)
    if (context) {
        const auto* uc = static_cast<const ucontext_t*>(context);
        return reinterpret_cast<void*>(uc->uc_mcontext.gregs[REG_RIP]);
    }
#endif
    return nullptr;
}

void Handler(int signal, siginfo_t* info, void* context) {
    if (g_InFilter) _exit(1); // a fault inside the filter: no second report
    g_InFilter = 1;
    CrashInfo crash{};
    crash.signal = signal;
    crash.signalCode = info ? info->si_code : 0;
    crash.code = CrashFilter_ExceptionCode(signal, crash.signalCode);
    crash.faultAddress = info ? info->si_addr : nullptr;
    crash.context = context;
    crash.address = InstructionOf(context);
    if (!crash.address) crash.address = crash.faultAddress;
    crash.threadId = static_cast<int>(syscall(SYS_gettid));
    CrashFilter(&crash);
}

} // namespace

uint32_t CrashFilter_ExceptionCode(int signal, int signalCode) {
    switch (signal) {
    case SIGSEGV:
        return kAccessViolation;
    case SIGBUS:
        return signalCode == BUS_ADRALN ? kDatatypeMisalignment : kInPageError;
    case SIGILL:
        return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? kPrivilegedInstruction
                                                                    : kIllegalInstruction;
    case SIGFPE:
        switch (signalCode) {
        case FPE_INTDIV:
            return kIntegerDivideByZero;
        case FPE_INTOVF:
            return kIntegerOverflow;
        case FPE_FLTDIV:
            return kFloatDivideByZero;
        case FPE_FLTOVF:
            return kFloatOverflow;
        case FPE_FLTUND:
            return kFloatUnderflow;
        case FPE_FLTRES:
            return kFloatInexactResult;
        case FPE_FLTSUB:
            return kArrayBoundsExceeded;
        case FPE_FLTINV:
            return kFloatInvalidOperation;
        default:
            return kFloatDenormalOperand;
        }
    default:
        return kFatalAppExit; // abort()
    }
}

void CrashFilter_Install() {
    if (g_Installed) return;
    g_Installed = true;
    // The first backtrace loads the unwinder; done here, the filter's own call allocates nothing.
    void* frames[1];
    backtrace(frames, 1);
    GetExecutablePath(); // cached now: the dump's module callback reads it

    stack_t alternate{};
    alternate.ss_size = kAlternateStackSize;
    alternate.ss_sp = g_AlternateStack;
    sigaltstack(&alternate, nullptr);

    struct sigaction action {};
    action.sa_sigaction = Handler;
    // SA_NODEFER: a fault inside the filter reaches it again, which ends the process at once.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
}

void CrashFilter(const CrashInfo* info) {
    Print("\n");
    Print("Exception detected during headless!\n");
    Print("TXL stack frame is!\n");
    char line[1100];
    int depth = 0;
    for (const StackTraceFrame* frame = g_StackTraceTop; frame && depth < kCallstackDepth;
         frame = frame->next, ++depth) {
        StackTrace_FrameText(frame, line, sizeof line);
        Print(line);
        Print("\n");
    }
    if (g_VMHooks.runningCodeName) {
        if (const char* name = g_VMHooks.runningCodeName()) {
            Print("Failing function is\n");
            Print(name);
        }
    }
    fflush_unlocked(stdout);
    if (g_CrashDumps) CreateMiniDump(info);

    snprintf(line, sizeof line, "Exception happened code=%08x address=%p\n", info ? info->code : 0u,
             info ? info->address : nullptr);
    Print(line);
    fflush_unlocked(stdout);
    _exit(1);
}
