#include "base/error_hook.h"

#include <cstdarg>
#include <cstdio>

#include "base/console.h"

BaseErrorHooks g_BaseErrorHooks{};

namespace {

void Report(void (*hook)(const char*), const char* format, va_list args) {
    char text[1024];
    vsnprintf(text, sizeof text, format, args);
    if (hook) {
        hook(text);
    } else {
        g_pErrorConsole->Output("ERROR!!! :: %s\n", text);
    }
}

} // namespace

void Base_ReportError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Report(g_BaseErrorHooks.report, format, args);
    va_end(args);
}

void Base_ReportErrorAndContinue(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Report(g_BaseErrorHooks.reportAndContinue, format, args);
    va_end(args);
}
