// Raising a runtime error as a script exception, and the end of the game when nothing catches one.
#pragma once

class RuntimeErrorException;

// Throws the script exception: message as reported, longMessage the report text, script the
// function that raised it, line the report's line, stacktrace one text per frame, innermost first
// (copied; the caller keeps its texts). Only the main thread raises.
[[noreturn]] void ScriptException_Raise(const char* message, const char* longMessage, const char* script,
                                        int line, const char* const* stacktrace, int count);

// Ends the game after an uncaught exception: the report of 92 '#' characters, the long message,
// the '#' line again and the stack-trace lines is shown through Error_ShowReport as an aborting
// report, the exit code becomes 1, the game end and shut-down run (further exceptions ignored) and
// the process exits with the code.
[[noreturn]] void ExceptionUnhandled_Fatal(const RuntimeErrorException& exception);
// The report text ExceptionUnhandled_Fatal shows.
void ExceptionUnhandled_FormatReport(const RuntimeErrorException& exception, char* out, int size);
