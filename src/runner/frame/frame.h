// One turn of the main loop: feed the time sources, wait for the frame's moment at the game speed
// (running main-thread jobs and freeing dead objects while waiting), run the frame's sections
// under "g_pBufferMutex" (step and draw), present, act on a pending room change, measure the frame.
//
// The clocks are microseconds of Timing_Time. Frame start is when the previous frame's work began
// (after its wait) and the base of the next wait; the frame interval is the measured length of the
// last frame, read by scripts as delta_time. Main thread only.
#pragma once

#include <cstdint>

// Runs one frame -> the game speed in frames per second (60 when the game ended in this frame).
// A script exception escaping the frame ends the game through the unhandled-exception path.
int32_t Runner_Frame();

// The sections of one frame: "Garbage Collector" (opened and closed), a pending game load,
// "IO&Brelo" (input start of frame, pause event), the step ("Update"), "Draw", and, unless a room
// change is pending, "Garbage Collector" around a collection step.
void Runner_StepAndDraw();
// Pieces of Runner_StepAndDraw as separate calls, each doing exactly what that piece of the frame does.
void Runner_GCSectionOnly();
void Runner_IOOnly();
void Runner_DrawOnly();
void Runner_GCOnly();
// Frees collector-dead objects within the budget -> the budget left (never negative).
int64_t Runner_FreeDeadObjects(int64_t budgetMicros);

struct FrameClocks {
    int64_t lastCallTime = 0; // Timing_Time at the previous Runner_Frame
    int64_t frameStart = 0;
    int64_t secondStart = 0; // start of the whole second whose frames are being counted
    int32_t framesThisSecond = 0;
    int32_t fpsShown = 0;      // the count published at each new second (fps)
    int64_t workTime = 0;      // frame start to just before present; the collector's budget reads it
    int64_t lastFrameEnd = -1; // -1 until the first measured frame
    int64_t frameInterval = 0; // delta_time
    int64_t measuredFrames = 0;
    int32_t stepFps = 60;      // the speed stored for the step: (integer) Timing_GetFPS, or 60
    bool stepSpeedSet = false; // the frame-timing record was active
};
const FrameClocks& Frame_Clocks();
// Run_Start: every clock starts at `now` (the previous call too, so the first frame's elapsed time
// does not include the loading), the counts at 0; `now` is the end of the last frame.
void Frame_ResetClocks(int64_t now);

// Timing options of the display built-ins. Methods 0, 1 and 3 activate the frame-timing record;
// method 2 deactivates it and disables the wait.
void Frame_SetTimingMethod(int32_t method);
int32_t Frame_TimingMethod();
// The wait section; the live-wallpaper mouse hook switches it off, the debugger's disconnect on.
extern bool g_FrameWaitSection;
// The runner's draw counter: frames whose Draw section ran.
extern int64_t g_DrawCounter;

// For tests: every frame's wait becomes 0 (the jobs still get their one attempt, nothing sleeps),
// so frames can be run in-process back to back.
void Frame_SetTestNoWait(bool on);
