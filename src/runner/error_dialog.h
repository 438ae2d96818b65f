// The "Code Error" dialog: the layout of its text and running it.
//
// Layout: "\r\n", 43 underscores, "\r\n", then the text line by line: CR or LF ends a line with
// "\r\n" (a CR or LF right after it belongs to the same break, so CR LF, LF CR, LF LF and CR CR
// each give one), a tab becomes 7 spaces, and the last line ends without a break.
#pragma once

#include <string>

struct ErrorDialogState {
    const char* text; // the laid-out text, borrowed while the dialog runs
    bool allowIgnore;
};
extern ErrorDialogState g_ErrorDialogState;

// debug_event "BreakOnError": stop in an attached native debugger before the dialog.
extern bool g_BreakOnError;

std::string ErrorDialog_Layout(const char* text);
// Lays the text out and runs the dialog -> true when it ended with Abort.
bool ErrorDialog_Show(const char* text, bool allowIgnore);
// Runs the dialog of the state -> 1 Abort, 0 Ignore.
int ErrorDialog_Run(ErrorDialogState* state);
