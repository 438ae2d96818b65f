// The frame-timing record: the game speed and the clock of the frames that follow it.
//
// With a speed above 0 and the fixed rate set (every timing method but 2), each frame advances
// the record by exactly 1,000,000 / speed microseconds (truncated), however long the frame took;
// otherwise it follows the clock. Timing_GetFPS is the rate every per-second speed of the game is
// divided by: the speed when fixed, else the rate of the last measured interval, else 30.
//
// Only the main thread writes the record; every field is written with an atomic exchange, so a
// reader on any thread sees whole values (never a torn 64-bit time or rate).
#pragma once

#include <atomic>
#include <cstdint>

struct FrameTiming {
    std::atomic<int64_t> lastTime{
        0}; // Timing_Time of the last frame (or its fixed-rate stand-in), 0 when none
    std::atomic<bool> fixedRate{true};    // frame times follow the speed; cleared by timing method 2
    std::atomic<double> fps{0};           // the game speed; 0 or less: none given
    std::atomic<int64_t> lastInterval{0}; // microseconds between the last two frames
};

extern FrameTiming g_FrameTiming;

double Timing_GetFPS();
// Stores the speed and restarts the record: last time = now (0 when the speed is not above 0), no
// interval.
void Timing_SetFPS(double fps);
// Restarts the record the same way without changing the speed.
void Timing_Reset();
// Advances the record by one frame, reading the clock (Timing_Time).
void Timing_Tick();
// The same with the clock already read.
void Timing_TickAt(int64_t now);
// Sets the fixed rate (the display's timing method: clear for method 2, set for every other).
void Timing_SetFixedRate(bool fixed);
