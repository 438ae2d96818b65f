#include "base/console.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "platform/debug_output.h"

namespace {
// Constant-initialised, so static initialisers of other files can print.
constinit TConsole g_DebugConsoleObject(1);
constinit TConsole g_ErrorConsoleObject(0);
constinit TConsole g_StartupConsoleObject(1);
constinit DummyConsole g_SilentConsoleObject;
ConsoleOutputHook g_OutputHook = nullptr;
std::atomic<ConsoleOutputHook> g_DebuggerHook{nullptr}; // consoles print from any thread

void AppendToFile(const char* name, const char* text) {
    if (!name || !*name) return;
    FILE* file = fopen(name, "a+");
    if (!file) return; // the text still reaches the other destinations
    fputs(text, file);
    fclose(file);
}
} // namespace

bool g_OutputDebugString = false;
char* g_OutputFileName = nullptr;
char* g_DebugOutputFileName = nullptr;

tagIConsole* g_pDebugConsole = &g_DebugConsoleObject;
tagIConsole* g_pErrorConsole = &g_ErrorConsoleObject;
tagIConsole* g_pStartupConsole = &g_SilentConsoleObject;

void Console_SetOutputHook(ConsoleOutputHook hook) {
    g_OutputHook = hook;
}

void Console_SetDebuggerHook(ConsoleOutputHook hook) {
    g_DebuggerHook = hook;
}

void Console_SetStartupOutput(bool on) {
    g_pStartupConsole = on ? static_cast<tagIConsole*>(&g_StartupConsoleObject) : &g_SilentConsoleObject;
}

void Console_Emit(unsigned char fileSelector, const char* text) {
    if (!text) return;
    if (ConsoleOutputHook forward = g_DebuggerHook.load()) forward(text);
    if (g_OutputHook) g_OutputHook(text);
    if (g_OutputDebugString) platform::DebugOutput_Write(text);
    AppendToFile(fileSelector == 0 ? g_OutputFileName : g_DebugOutputFileName, text);

    // Standard output, with each CR LF or LF CR pair turned into one LF.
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
