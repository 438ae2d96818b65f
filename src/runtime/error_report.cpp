#include "runtime/error_report.h"

#include <cstdarg>
#include <cstdio>

#include "base/console.h"
#include "runtime/error_show.h"
#include "runtime/stack_trace.h"

bool g_ErrorsSuppressed = false;
bool g_ErrorOccurred = false;
bool g_WarningsAreErrors = false;

void ReportRuntimeErrorText(const char* text) {
    if (g_ErrorsSuppressed) {
        g_ErrorOccurred = true;
        return;
    }
    char message[1024];
    snprintf(message, sizeof message, "%s", text ? text : "");
    Error_Show(message, true, false);
}

void ReportRuntimeError(const char* format, ...) {
    char message[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    ReportRuntimeErrorText(message);
}

void ReportRuntimeErrorAndContinue(const char* format, ...) {
    if (g_ErrorsSuppressed) {
        g_ErrorOccurred = true;
        return;
    }
    char message[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    Error_Show(message, false, true);
}

void ReportWarning(const char* format, ...) {
    char message[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);

    const char* script = "<unknown>";
    int line = 0;
    if (g_StackTraceTop) {
        script = g_StackTraceTop->name;
        line = g_StackTraceTop->line + 1;
    }
    if (g_WarningsAreErrors) {
        ReportRuntimeErrorText(message);
        return;
    }
    g_pErrorConsole->Output("Warning! - %s(%d) : %s\n", script, line, message);
}

void Extension_DebugOutput(const char* format, ...) {
    char message[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    g_pDebugConsole->Output("%s", message);
}
