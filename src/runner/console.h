// The runner's three consoles. Every line the runner prints goes through one of them:
//  - the debug console: debug messages of the scripts and most runner parts;
//  - the error console: "ERROR!!! :: %s\n", warnings, memory reports, the banner;
//  - the start-up console: stages, chunk loading and registrations; silent unless -debugoutput.
// A printed line reaches standard output (CR LF and LF CR pairs become one LF) and the output hook.
#pragma once

class tagIConsole {
public:
    constexpr tagIConsole() = default;
    virtual ~tagIConsole() = default;
    virtual bool IsActive() { return true; }
    virtual void Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

class TConsole : public tagIConsole {
public:
    constexpr explicit TConsole(unsigned char fileSelector) : fileSelector_(fileSelector) {}
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    unsigned char fileSelector_;  // 0: the -output file; non-zero: the -debugoutput file
};

class DummyConsole : public tagIConsole {
public:
    constexpr DummyConsole() = default;
    void Output(const char*, ...) override {}
};

extern tagIConsole* g_pDebugConsole;
extern tagIConsole* g_pErrorConsole;
extern tagIConsole* g_pStartupConsole;

// Emits one finished text through the steps every console output takes.
void Console_Emit(unsigned char fileSelector, const char* text);

// Receives every printed text (the debug overlay's log; tests read console lines through it).
using ConsoleOutputHook = void (*)(const char* text);
void Console_SetOutputHook(ConsoleOutputHook hook);
