#include "runner/debugger/debug_profiler.h"

#include "runner/debugger/debug_buffer.h"

DebugProfilerHooks g_DebugProfiler;

void DebugProfiler_SetEnabled(bool enabled) {
    if (g_DebugProfiler.setEnabled) g_DebugProfiler.setEnabled(enabled);
}

void DebugProfiler_SetPaused(bool paused) {
    if (g_DebugProfiler.setPaused) g_DebugProfiler.setPaused(paused);
}

void DebugProfiler_WriteData(IBuffer* buffer) {
    if (g_DebugProfiler.writeDebuggerData) {
        g_DebugProfiler.writeDebuggerData(buffer);
        return;
    }
    DebugWriter w(buffer);
    w.S32(0); // no frame measured
}
