// The runner's three consoles. Every line the runner prints goes through one of them:
//  - the debug console (file selector 1): debug messages of the scripts and most runner parts;
//  - the error console (file selector 0): "ERROR!!! :: %s\n", warnings, memory reports, the banner;
//  - the start-up (progress) console: stages, chunk loading, registrations, graphics start-up and
//    window creation. It discards everything (a DummyConsole) unless -debugoutput is parsed; from
//    then on it is a console with file selector 1.
//
// TConsole::Output formats into 4096 bytes (longer text is cut to 4095) and sends the text, in this
// order, to: the debugger hook (while the remote debugger's link forwards output), the output hook
// (the debug overlay's log), the debugger output stream (-outputdebugstring), the console's file
// (selector 0: -output, else -debugoutput; opened "a+" and closed again for each text), and
// standard output with each CR LF or LF CR pair turned into one LF. A null format emits nothing.
// Output may run on any thread; nothing here takes a lock.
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
    unsigned char fileSelector_; // 0: the -output file; non-zero: the -debugoutput file
};

class DummyConsole : public tagIConsole {
public:
    constexpr DummyConsole() = default;
    void Output(const char*, ...) override {}
};

// Where the consoles write besides standard output, set from the command line (texts owned there).
extern bool g_OutputDebugString;    // -outputdebugstring; debug_event "OutputDebugOn"/"OutputDebugOff"
extern char* g_OutputFileName;      // -output FILE: the error console also writes there
extern char* g_DebugOutputFileName; // -debugoutput FILE: the debug and start-up consoles write there

extern tagIConsole* g_pDebugConsole;
extern tagIConsole* g_pErrorConsole;
extern tagIConsole* g_pStartupConsole;

// Sends one finished text to every destination of a console with that file selector.
void Console_Emit(unsigned char fileSelector, const char* text);

// Receives every printed text (the debug overlay's log; tests read console lines through it).
using ConsoleOutputHook = void (*)(const char* text);
void Console_SetOutputHook(ConsoleOutputHook hook);
// Receives every printed text first, while the remote debugger's link forwards output to it.
void Console_SetDebuggerHook(ConsoleOutputHook hook);

// true: the start-up console prints like the debug console (-debugoutput); false: it is silent.
void Console_SetStartupOutput(bool on);
