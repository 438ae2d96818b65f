#include "runner/console.h"

#include <cstdarg>
#include <cstdio>

namespace {
// Constant-initialised, so static initialisers of other files can print.
constinit TConsole g_DebugConsoleObject(1);
constinit TConsole g_ErrorConsoleObject(0);
constinit DummyConsole g_StartupConsoleObject;
ConsoleOutputHook g_OutputHook = nullptr;
}  // namespace

tagIConsole* g_pDebugConsole = &g_DebugConsoleObject;
tagIConsole* g_pErrorConsole = &g_ErrorConsoleObject;
tagIConsole* g_pStartupConsole = &g_StartupConsoleObject;

void Console_SetOutputHook(ConsoleOutputHook hook) { g_OutputHook = hook; }

void Console_Emit(unsigned char /*fileSelector*/, const char* text) {
    if (g_OutputHook) g_OutputHook(text);
    // Standard output, with CR LF and LF CR pairs turned into one LF.
    char out[4096];
    size_t n = 0;
    for (const char* p = text; *p; ++p) {
        if ((p[0] == '\r' && p[1] == '\n') || (p[0] == '\n' && p[1] == '\r')) {
            out[n++] = '\n';
            ++p;
        } else {
            out[n++] = *p;
        }
        if (n == sizeof out) {
            fwrite(out, 1, n, stdout);
            n = 0;
        }
    }
    fwrite(out, 1, n, stdout);
    fflush(stdout);
}

void TConsole::Output(const char* format, ...) {
    if (!format) return;
    char text[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Console_Emit(fileSelector_, text);
}
