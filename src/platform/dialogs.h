// Modal dialogs. This platform shows none: a dialog prints what it would show on standard error and
// answers as a headless run would (nothing chosen, nothing confirmed).
#pragma once

namespace platform {

// The "Code Error" dialog's results: Abort ends with 1, Ignore with 0.
constexpr int DIALOG_RESULT_IGNORE = 0;
constexpr int DIALOG_RESULT_ABORT = 1;

// Prints the caption, the laid-out text and the buttons (Ignore only with allowIgnore) -> the
// answer of a run without dialogs: Ignore when it may be chosen, else Abort.
int Dialog_RunCodeError(const char* text, bool allowIgnore);

// A message box with a caption and an OK button: prints the caption, the text and the button.
void Dialog_MessageBox(const char* text, const char* caption);
// The top-most message box with one OK button: prints the text between "[Message]" and "[OK]".
void Dialog_ShowMessage(const char* text);

} // namespace platform
