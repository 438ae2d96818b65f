#include "world/frame_timing.h"

#include "base/timing.h"

FrameTiming g_FrameTiming;

namespace {

// A speed below one frame in a year would overflow the step; the step is held at that.
constexpr double kLongestStep = 3.2e13;

} // namespace

double Timing_GetFPS() {
    const FrameTiming& t = g_FrameTiming;
    const double fps = t.fps.load();
    if (fps > 0 && t.fixedRate.load()) return fps;
    const int64_t interval = t.lastInterval.load();
    if (interval > 0) return 1000000.0 / static_cast<double>(interval);
    return 30.0;
}

void Timing_Reset() {
    FrameTiming& t = g_FrameTiming;
    t.lastTime.exchange(t.fps.load() > 0 ? Timing_Time() : 0);
    t.lastInterval.exchange(0);
}

void Timing_SetFPS(double fps) {
    g_FrameTiming.fps.exchange(fps);
    Timing_Reset();
}

void Timing_SetFixedRate(bool fixed) {
    g_FrameTiming.fixedRate.exchange(fixed);
}

void Timing_Tick() {
    Timing_TickAt(Timing_Time());
}

void Timing_TickAt(int64_t now) {
    FrameTiming& t = g_FrameTiming;
    const int64_t last = t.lastTime.load();
    const double fps = t.fps.load();
    int64_t next = now;
    if (fps > 0 && t.fixedRate.load()) {
        const double step = 1000000.0 / fps;
        next = last + static_cast<int64_t>(step < kLongestStep ? step : kLongestStep);
    }
    t.lastInterval.exchange(next - last);
    t.lastTime.exchange(next);
}
