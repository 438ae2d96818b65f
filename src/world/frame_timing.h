// The frame-timing record: the game speed and the clock of the frames that follow it.
//
// With a speed above 0 and the fixed rate set (every timing method but 2), each frame advances
// the record by exactly 1,000,000 / speed microseconds, however long the frame took; otherwise it
// follows the clock. Timing_GetFPS is the rate every per-second speed of the game is divided by:
// the speed when fixed, else the rate of the last measured interval, else 30. Main thread only.
#pragma once

#include <cstdint>

struct FrameTiming {
    int64_t accumulated = 0;  // microseconds advanced while not paused
    int64_t lastTime = 0;     // Timing_Time of the last frame (or the fixed-rate stand-in), 0 when none
    int64_t lastInterval = 0; // microseconds between the last two frames
    bool paused = false;
    bool active = true; // the fixed rate; cleared by timing method 2
    double fps = 0;     // the game speed; 0 or less: none given
};

extern FrameTiming g_FrameTiming;

double Timing_GetFPS();
// Stores the speed and restarts the record: last time = now (0 when the speed is not above 0),
// no interval, not paused, nothing accumulated.
void Timing_SetFPS(double fps);
// Restarts the record the same way without changing the speed.
void Timing_Reset();
// Advances the record by one frame; `now` is Timing_Time.
void FrameTiming_Advance(int64_t now);
