// What the debugger link asks of the profiler: switching it on and off, pausing it while the
// debugger holds the game or a modal dialog is open, and its part of the status reply.
//
// LEAST(runner): the profiler (runner/profiler/) fills these when it starts; until then profiling
// never runs, so the status reply's profiler part is the single s32 0 of "no frame measured".
#pragma once

class IBuffer;

struct DebugProfilerHooks {
    void (*setEnabled)(bool enabled) = nullptr;
    void (*setPaused)(bool paused) = nullptr;
    // Writes the measured frames and the call tree, then resets them (the profiler's debugger data).
    void (*writeDebuggerData)(IBuffer* buffer) = nullptr;
};
extern DebugProfilerHooks g_DebugProfiler;

void DebugProfiler_SetEnabled(bool enabled);
void DebugProfiler_SetPaused(bool paused);
void DebugProfiler_WriteData(IBuffer* buffer);
