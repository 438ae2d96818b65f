// The error reporter: composes the report of a runtime error and either raises it as a script
// exception or shows it (dialog, error_last and error_occurred, "ERROR!!! :: " line, abort).
//
// Error state: once an aborting report has run, the aborting flag drops every later report until a
// game starts again. Reports may come from any thread; only the main thread raises.
//
// The layers above fill the hooks at start-up; each one left null is skipped, so a program of the
// runtime alone reports the message with no header and shows it on the error console only.
#pragma once

#include <atomic>
#include <cstdint>

struct RefCountedString;

struct ErrorShowHooks {
    // The report's header for what is running (world: the action, the event, its object, the room):
    // writes the header followed by the message into out (at most size - 1 characters) -> its length.
    int (*formatHeader)(char* out, int size, const char* message);
    // The code-error dialog (runner): shown unless the run has none -> whether the game ends
    // (abort as given, or the player's answer when the dialog offers to go on).
    bool (*showDialog)(const char* text, bool abort);
    // Drops the input state (input), so keys held when the report came are not seen as held. Called
    // on the reporting thread: off the main thread the input layer leaves the clear to its next frame.
    void (*clearInput)();
    // Ends the game after an aborting report (runner: room-change code -400 and quit).
    void (*abortGame)();
};
extern ErrorShowHooks g_ErrorShowHooks;

extern std::atomic<bool> g_ErrorAborting;
// Every error the error report shows ends the game (the options chunk's flag bit 21).
extern bool g_OptionAbortOnAllErrors;
// The flag behind the built-in variable error_occurred (not g_ErrorOccurred of suppressed errors).
extern std::atomic<bool> g_ErrorOccurredVariable;

// The text behind error_last, with one more count for the caller (RefString_Release it); null
// before the first report.
RefCountedString* Error_AcquireLastText();
// Replaces the text behind error_last (scripts may reset it).
void Error_SetLastText(const char* text);

// Builds the report of a runtime error message (up to 1023 bytes) from the event context and the
// stack-trace frames. Unless noThrow, on the main thread once the variable-name table exists it is
// raised (ScriptException_Raise) and nothing is shown; otherwise Error_ShowReport shows it.
void Error_Show(const char* message, bool abort, bool noThrow);
// Shows a finished report: the dialog (not with -headless or -noerrors), input state cleared (by the
// main thread's next frame when another thread reports), error_last replaced, "ERROR!!! :: %s\n" on the error
// console (unless errors are suppressed), error_occurred set; with abort the game ends through room-change
// code -400 and Runner_Quit.
void Error_ShowReport(const char* text, bool abort);
