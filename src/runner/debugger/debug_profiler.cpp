#include "runner/debugger/debug_profiler.h"

#include "runner/profiler/profiler.h"

DebugProfilerHooks g_DebugProfiler;

void DebugProfiler_SetEnabled(bool enabled) {
    if (g_DebugProfiler.setEnabled) {
        g_DebugProfiler.setEnabled(enabled);
        return;
    }
    g_Profiler.SetEnabled(enabled);
}

void DebugProfiler_SetPaused(bool paused) {
    if (g_DebugProfiler.setPaused) {
        g_DebugProfiler.setPaused(paused);
        return;
    }
    g_Profiler.SetPaused(paused);
}

void DebugProfiler_WriteData(IBuffer* buffer) {
    if (g_DebugProfiler.writeDebuggerData) {
        g_DebugProfiler.writeDebuggerData(buffer);
        return;
    }
    g_Profiler.WriteDebuggerData(buffer);
}
