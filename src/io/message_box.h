// The top-most message box shown under the window caption.
//
// Least form until the window built-ins land: this platform shows no dialogs, so the box prints
// its text on standard error, as the other dialogs do.
#pragma once

void ShowMessageBoxUtf8(const char* text);
