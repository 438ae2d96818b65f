// The error reporter: composes the report of a runtime error and either raises it as a script
// exception or shows it (dialog, error_last and error_occurred, "ERROR!!! :: " line, abort).
//
// Error state: once an aborting report has run, the aborting flag drops every later report until a
// game starts again. Reports may come from any thread; only the main thread raises.
#pragma once

#include <atomic>

struct RefCountedString;

extern std::atomic<bool> g_ErrorAborting;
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
// Shows a finished report: the dialog (not with -headless or -noerrors), input state cleared,
// error_last replaced, "ERROR!!! :: %s\n" on the error console (unless errors are suppressed),
// error_occurred set; with abort the game ends through room-change code -400 and Runner_Quit.
void Error_ShowReport(const char* text, bool abort);
