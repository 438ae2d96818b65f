// The exception side of the byte-code machine: the pending value, Exception_Dispatch and the
// try/catch built-ins, over the hooks the machine fills (runtime/bytecode_hooks.h).
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/bytecode/vm.h"
#include "runtime/bytecode_hooks.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/error_show.h"
#include "runtime/js_conversions.h"
#include "runtime/object_base.h"
#include "runtime/string_record.h"

VMHooks g_VMHooks;
RValue g_VMPendingException = {{0}, 0, VALUE_UNSET};
bool g_VMThrowPending = false;
bool g_VMExceptionPropagating = false;
void* g_VMHandlingFrame = nullptr;

namespace {

// The last VM_ReportError's text, kept also while errors are suppressed (tests read it).
char g_VMLastError[1024];

// The text of a value when it has one (false for a struct without toString or valueOf).
bool TextOf(const RValue* value, RValue* text) {
    return F_JS_ToString(text, value) == 0 && (text->kind & KIND_MASK) == VALUE_STRING;
}

const char* Chars(const RValue* text) {
    return text->pString && text->pString->text ? text->pString->text : "";
}

} // namespace

bool Exception_Dispatch() {
    if (g_VMHooks.dispatch && g_VMHooks.dispatch()) return true;
    g_VMExceptionPropagating = false;
    // No handler: the value leaves the pending state before it is thrown or reported.
    struct Taken : RValue {
        Taken() {
            *static_cast<RValue*>(this) = g_VMPendingException;
            RValue_InitUnset(&g_VMPendingException);
            g_VMThrowPending = false;
        }
        ~Taken() { RValue_ReleaseNoexcept(this); }
    } value;
    if (BRTXLException_IsException(&value)) throw BRTXLException(value);
    RValue text;
    if (!TextOf(&value, &text)) {
        RValue_Release(&text);
        return false;
    }
    RValue callstackText;
    RValue_InitUnset(&callstackText);
    ReleaseAtExit release{&text, &callstackText};
    RValue* callstack = (value.kind & KIND_MASK) == VALUE_OBJECT && value.pObj
                            ? BRObjectBase_FindVarByName(value.pObj, "callstack")
                            : nullptr;
    if (callstack && (callstack->kind & KIND_MASK) != VALUE_UNSET && TextOf(callstack, &callstackText)) {
        ReportRuntimeError("Unable to find a handler for exception %s\n%s\n", Chars(&text),
                           Chars(&callstackText));
    } else {
        ReportRuntimeError("Unable to find a handler for exception %s\n", Chars(&text));
    }
    return false;
}

bool VM_HasTryHandler() {
    return g_VMHooks.hasTryHandler && g_VMHooks.hasTryHandler();
}

const char* VM_LastErrorText() {
    return g_VMLastError;
}

void VM_ReportError(void* frame, const char* format, ...) {
    g_ErrorOccurred = true;
    va_list args;
    va_start(args, format);
    vsnprintf(g_VMLastError, sizeof g_VMLastError, format, args);
    va_end(args);
    if (g_ErrorsSuppressed) {
        if (g_VMHooks.stopFrame) g_VMHooks.stopFrame(frame);
        return;
    }
    char message[1024];
    memcpy(message, g_VMLastError, sizeof message);
    Error_Show(message, true, true);
    std::exit(-1);
}

void F_TryHook(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (!g_VMHooks.tryHook) return;
    g_VMHooks.tryHook(argc > 0 ? RValue_ToInt32(&args[0]) : -1, argc > 1 ? RValue_ToInt32(&args[1]) : -1);
}

void F_TryUnhook(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    if (g_VMHooks.tryUnhook) g_VMHooks.tryUnhook();
}

void F_Throw(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    RValue thrown;
    RValue_InitUndefined(&thrown);
    thrown.flags = 0;
    if (argc > 0)
        RValue_Assign(&g_VMPendingException, &args[0]);
    else
        RValue_Assign(&g_VMPendingException, &thrown);
    g_VMThrowPending = true;
    Exception_Dispatch();
}

void F_FinishCatch(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    g_VMThrowPending = false;
    g_VMHandlingFrame = nullptr;
}

void F_FinishFinally(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    if (!g_VMThrowPending) return;
    Exception_Dispatch();
    RValue_Assign(&result, &g_VMPendingException);
}
