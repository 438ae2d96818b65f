// The points where the byte-code machine joins the call and exception layers. The machine fills
// g_VMHooks when it starts; while a hook is null no byte code runs and no byte-code frame exists,
// so the operations below take their no-frame paths.
//
// Byte-code exception state: one pending thrown value at a time, the throw-pending flag, the
// propagating flag (Method_CallObject answers 2 while it is set) and the frame that handles the
// exception. Main thread only.
#pragma once

#include <cstdint>

#include "runtime/value.h"

class BRObjectBase;
class CCode;

struct VMHooks {
    // Runs a byte-code entry with its Locals and Arguments objects (either may be null).
    void (*execute)(CCode* code, BRObjectBase* self, BRObjectBase* other, RValue* result,
                    BRObjectBase* locals, int32_t argc, RValue* args, BRObjectBase* arguments) = nullptr;
    // Exception_Dispatch's walk of the byte-code frames: unwinds call levels without a try hook
    // (setting the propagating flag) and resumes the first frame whose hook has a catch or finally
    // target -> true; false (frames restored) when none has one.
    bool (*dispatch)() = nullptr;
    // Whether some active byte-code try has a catch or finally target.
    bool (*hasTryHandler)() = nullptr;
    // `@@try_hook@@`(catch target, finally target) and `@@try_unhook@@` on the current call record.
    void (*tryHook)(int32_t catchTarget, int32_t finallyTarget) = nullptr;
    void (*tryUnhook)() = nullptr;
    // Stops the frame of VM_ReportError (position to the end of its code, call depth 0).
    void (*stopFrame)(void* frame) = nullptr;
    // Profiler sections around byte-code method calls.
    void (*profileBegin)(CCode* code) = nullptr;
    void (*profileEnd)() = nullptr;
    // The name of the code entry the machine is executing, or null (the crash report names it;
    // called from a signal handler, so it must only read).
    const char* (*runningCodeName)() = nullptr;
};
extern VMHooks g_VMHooks;

extern RValue g_VMPendingException; // the pending thrown value; unset when none
extern bool g_VMThrowPending;
extern bool g_VMExceptionPropagating;
extern void* g_VMHandlingFrame;

// Finds a handler for the pending value: a byte-code frame (through the hook) -> true. Without one:
// a BRTXLException struct is thrown as the native exception (compiled code further out catches
// it); any other value with a text form is reported ("Unable to find a handler for exception %s\n",
// with "%s\n" and the text of its "callstack" variable when it has one); a value without a text
// form reports nothing. Returns false when no handler took the value (and the reporter returned).
bool Exception_Dispatch();
// Whether some active byte-code try has a catch or finally target.
bool VM_HasTryHandler();
// A runtime error raised by a byte-code instruction: sets ErrorOccurred; while errors are
// suppressed the frame stops; otherwise the message (cut to 1023 characters) is shown through the
// error reporter and the process exits with -1.
void VM_ReportError(void* frame, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The byte-code try/catch built-ins.
void F_TryHook(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_TryUnhook(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_Throw(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_FinishCatch(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
void F_FinishFinally(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
