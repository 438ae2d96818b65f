#include "runtime/stack_trace.h"

#include <cstdio>

StackTraceFrame* g_StackTraceTop = nullptr;

int StackTrace_FrameText(const StackTraceFrame* frame, char* out, size_t size) {
    const char* name = frame->name ? frame->name : "";
    if (frame->line < 0) return snprintf(out, size, "%s", name);
    return snprintf(out, size, "%s:%d", name, frame->line + 1);
}
