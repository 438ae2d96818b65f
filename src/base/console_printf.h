// Formatted output straight to the standard output stream (no console, no output hook).
#pragma once

void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Wide format; the text is written as UTF-8.
void ConsolePrintfW(const wchar_t* format, ...);
