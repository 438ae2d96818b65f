// What the crash filter knows of a fault: the stand-in of the exception pointers it is handed.
#pragma once

#include <cstdint>

struct CrashInfo {
    int signal;          // SIGSEGV, SIGBUS, SIGFPE, SIGILL or SIGABRT
    int signalCode;      // the signal's si_code
    uint32_t code;       // the Windows exception code the signal stands for
    void* address;       // the instruction that faulted
    void* faultAddress;  // the memory address the fault concerns (si_addr)
    const void* context; // the ucontext_t of the handler, or null
    int threadId;
};
