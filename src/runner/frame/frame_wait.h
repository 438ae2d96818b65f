// The arithmetic of the frame's wait, kept apart from the clock so it can be checked alone.
//
// The wait is 1,000,000 / game speed minus the time the frame used since the last frame start,
// clamped to 0 .. 1,000,000 microseconds, worked in single-precision floats. With timing methods
// 1 and 3 and a display that times by its vertical blank, a game speed that divides the refresh
// rate into 1 to 4 refreshes is paced by the display instead: the present waits for that many
// refreshes and the frame does not sleep.
#pragma once

#include <cstdint>

constexpr int32_t TIMING_METHOD_DEFAULT = 1;
constexpr int32_t TIMING_METHOD_NO_WAIT = 2; // the frame-timing record is inactive and nothing waits

// 1e6 / fps - used, clamped to [0, 1e6]; a speed below 1 waits the whole second.
int64_t Frame_WaitMicros(int32_t fps, int64_t usedMicros);

struct FrameWaitInput {
    bool timingActive; // the frame-timing record is active (fps and speedSet come from it)
    bool speedSet;
    int32_t fps;          // (integer) Timing_GetFPS, or 60 when the record is inactive
    int64_t usedMicros;   // now - frame start
    int32_t timingMethod; // 0..3
    bool waitSection;     // off while the live-wallpaper mouse hook runs the frames
    bool vsyncFallback;   // the display times by sleeping, not by its vertical blank
    bool vsync;
    int32_t refreshRate;
    int32_t presentInterval; // the present interval before this frame
};

struct FrameWaitPlan {
    bool waitSection;        // the "TimingWait" section runs (jobs, freeing, sleep)
    int64_t waitMicros;      // what the section may spend before the frame's moment
    int32_t presentInterval; // the present interval for this frame
};

FrameWaitPlan Frame_PlanWait(const FrameWaitInput& in);

// The number of refreshes one frame lasts at this speed: refresh / fps rounded to the nearest
// whole number, ties down; 0 when the speed is not above 0.
int32_t Frame_RefreshesPerFrame(int32_t refreshRate, int32_t fps);
