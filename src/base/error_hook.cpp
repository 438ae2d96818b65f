#include "base/error_hook.h"

#include <cstdarg>
#include <cstdio>

#include "base/console.h"

BaseErrorHooks g_BaseErrorHooks{};

void Base_ReportError(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (g_BaseErrorHooks.report) {
        g_BaseErrorHooks.report(text);
    } else {
        g_pErrorConsole->Output("ERROR!!! :: %s\n", text);
    }
}
