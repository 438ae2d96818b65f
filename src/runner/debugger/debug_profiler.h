// What the debugger link asks of the profiler (runner/profiler/): switching it on and off, pausing
// it while the debugger holds the game or a modal dialog is open, and its part of the status reply
// (the measured frames and the call tree, then reset; s32 0 while none was measured).
#pragma once

class IBuffer;

// Stand-ins for the profiler's operations (tests listen here); a null field goes to g_Profiler.
struct DebugProfilerHooks {
    void (*setEnabled)(bool enabled) = nullptr;
    void (*setPaused)(bool paused) = nullptr;
    void (*writeDebuggerData)(IBuffer* buffer) = nullptr;
};
extern DebugProfilerHooks g_DebugProfiler;

void DebugProfiler_SetEnabled(bool enabled);
void DebugProfiler_SetPaused(bool paused);
void DebugProfiler_WriteData(IBuffer* buffer);
