#include "runtime/stack_trace.h"

StackTraceFrame* g_StackTraceTop = nullptr;
