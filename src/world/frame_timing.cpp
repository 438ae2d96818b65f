#include "world/frame_timing.h"

#include "base/timing.h"

FrameTiming g_FrameTiming;

double Timing_GetFPS() {
    const FrameTiming& t = g_FrameTiming;
    if (t.fps > 0 && t.active) return t.fps;
    if (t.lastInterval > 0) return 1000000.0 / static_cast<double>(t.lastInterval);
    return 30.0;
}

void Timing_Reset() {
    FrameTiming& t = g_FrameTiming;
    t.lastTime = t.fps > 0 ? Timing_Time() : 0;
    t.lastInterval = 0;
    t.accumulated = 0;
    t.paused = false;
}

void Timing_SetFPS(double fps) {
    g_FrameTiming.fps = fps;
    Timing_Reset();
}

void FrameTiming_Advance(int64_t now) {
    FrameTiming& t = g_FrameTiming;
    int64_t next = now;
    if (t.fps > 0 && t.active) {
        // A speed below one frame a year would overflow the step; it is held at that.
        const double step = 1000000.0 / t.fps;
        next = t.lastTime + (step < 3.2e13 ? static_cast<int64_t>(step) : static_cast<int64_t>(3.2e13));
    }
    const int64_t delta = next - t.lastTime;
    if (!t.paused) t.accumulated += delta;
    t.lastInterval = delta;
    t.lastTime = next;
}
