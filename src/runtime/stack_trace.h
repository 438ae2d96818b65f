// Stack-trace frames: every compiled function links one {next, function name, current line} onto
// the global list for the duration of its call, so errors and warnings can name where they happened.
#pragma once

struct StackTraceFrame {
    StackTraceFrame* next;
    const char* name;
    int line;
};

// Innermost frame, or null.
extern StackTraceFrame* g_StackTraceTop;
