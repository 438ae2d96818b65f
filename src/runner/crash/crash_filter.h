// The crash filter: with crash handling on (-minidump, -fullminidump, -headless) a fault of the
// program (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) is reported on standard output with the script
// call stack, written to a dump file (minidump.h) and ends the process with exit code 1.
//
// The report, in order: "\n", "Exception detected during headless!\n", "TXL stack frame is!\n", the
// script frames as debug_get_callstack lists them (at most 100), each followed by "\n"; when the
// byte-code machine runs a named code entry "Failing function is\n" and its name; the dump (when
// crash handling is on); then "Exception happened code=%08x address=%p" with the Windows code the
// signal stands for (0xC0000005 for an access violation) and the faulting instruction.
//
// The report is printed, not raised as a runtime error: the filter runs inside a signal handler,
// where no script exception may be thrown. A second fault while the filter runs ends the process at
// once with exit code 1. The handlers run on an alternate stack, so a stack overflow is reported
// too. The C library here has no runtime-error report hook to install beside the filter.
#pragma once

#include <cstdint>

struct CrashInfo;

// Installs the handlers and the alternate stack (idempotent).
void CrashFilter_Install();
// The Windows exception code of a signal and its si_code.
uint32_t CrashFilter_ExceptionCode(int signal, int signalCode);
// The filter: prints the report, writes the dump and ends the process with exit code 1.
[[noreturn]] void CrashFilter(const CrashInfo* info);
