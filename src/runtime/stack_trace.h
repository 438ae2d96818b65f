// Stack-trace frames: every compiled function links one {next, function name, current line} onto
// the global list for the duration of its call, so errors and warnings can name where they happened.
#pragma once

#include <cstddef>

struct StackTraceFrame {
    StackTraceFrame* next;
    const char* name;
    int line;
};

// Innermost frame, or null.
extern StackTraceFrame* g_StackTraceTop;

// One frame as debug_get_callstack lists it: its name, then ":" and its line counted from 1 when
// the line is known (0 or above) -> the snprintf result. No allocation (the crash report uses it).
int StackTrace_FrameText(const StackTraceFrame* frame, char* out, size_t size);
