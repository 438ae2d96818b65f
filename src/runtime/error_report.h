// The runtime's one error reporter and the warning printer.
//
// ReportRuntimeError formats a message of up to 1023 bytes. While errors are suppressed (trial
// conversions) it only sets the error-occurred flag and returns. Otherwise the error reporter
// (Error_Show) takes it: on the main thread the error becomes a script exception thrown from there,
// the one throw point of script-visible errors; on other threads the report is shown and the game
// aborted, and ReportRuntimeError returns.
#pragma once

// The native exception of script errors (BRTXLException, also named RuntimeErrorException).
#include "runtime/script_exception.h"

void ReportRuntimeError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ReportRuntimeErrorText(const char* text);
// A runtime error after which the caller goes on: while errors are suppressed only the
// error-occurred flag is set; otherwise the report is shown (error console, error_last,
// error_occurred, the dialog when enabled) without raising a script exception, and the game ends
// only when the dialog or the options make the error fatal.
void ReportRuntimeErrorAndContinue(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "Warning! - %s(%d) : %s\n" on the error console, with the innermost stack-trace frame's name and
// line + 1; raised as a runtime error instead while warnings are errors ("ErrorOnWarning").
void ReportWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into 1024 bytes (longer output truncated) and writes it to the debug console.
void Extension_DebugOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));

extern bool g_ErrorsSuppressed;
extern bool g_ErrorOccurred;

// Errors suppressed for the guard's lifetime (a trial that must not raise); the suppression and
// error-occurred flags are put back as they were when it ends.
class ErrorSuppression {
public:
    ErrorSuppression() : m_suppressed(g_ErrorsSuppressed), m_occurred(g_ErrorOccurred) {
        g_ErrorsSuppressed = true;
    }
    ~ErrorSuppression() {
        g_ErrorsSuppressed = m_suppressed;
        g_ErrorOccurred = m_occurred;
    }
    ErrorSuppression(const ErrorSuppression&) = delete;
    ErrorSuppression& operator=(const ErrorSuppression&) = delete;

private:
    bool m_suppressed;
    bool m_occurred;
};
extern bool g_WarningsAreErrors;
