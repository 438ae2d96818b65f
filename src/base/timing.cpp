#include "base/timing.h"

#include <atomic>

#include "base/thread.h"
#include "platform/clock.h"

int32_t g_SleepMargin = 10;

namespace {
constexpr int64_t kMaxSleepMicros = 3000000;

// Written once by Timing_Init before other threads start; atomics keep later readers exact.
std::atomic<int64_t> g_Frequency{0};
std::atomic<int64_t> g_StartCount{0};
} // namespace

int64_t Timing_CounterToMicros(int64_t ticks, int64_t frequency) {
    // ticks * 1,000,000 overflows after 2.5 hours of a nanosecond counter: split whole seconds off.
    return ticks / frequency * 1000000 + ticks % frequency * 1000000 / frequency;
}

void Timing_Init() {
    int64_t frequency = platform::Clock_Frequency();
    if (frequency > 0) {
        g_StartCount = platform::Clock_Counter();
    } else {
        g_StartCount = static_cast<int64_t>(platform::Clock_TickCount64()) * 1000;
    }
    g_Frequency = frequency;
}

int64_t Timing_StartCount() {
    return g_StartCount;
}

int64_t Timing_Time() {
    int64_t frequency = g_Frequency;
    if (frequency > 0) return Timing_CounterToMicros(platform::Clock_Counter() - g_StartCount, frequency);
    return static_cast<int64_t>(platform::Clock_TickCount64()) * 1000 - g_StartCount;
}

TimingSleepPlan Timing_PlanSleep(int64_t microseconds, bool spin, int32_t marginMs) {
    if (microseconds <= 0) return {0, 0};
    if (microseconds > kMaxSleepMicros) microseconds = kMaxSleepMicros;
    if (!spin) return {microseconds, 0};
    // Whole milliseconds, truncated toward zero: a wait shorter than the margin sleeps nothing.
    int64_t sleepMs = (microseconds - static_cast<int64_t>(marginMs) * 1000) / 1000;
    return {sleepMs > 0 ? sleepMs * 1000 : 0, microseconds};
}

void Timing_Sleep(int64_t microseconds, bool spin) {
    int64_t start = spin ? Timing_Time() : 0;
    TimingSleepPlan plan = Timing_PlanSleep(microseconds, spin, g_SleepMargin);
    if (plan.sleepMicros > 0) platform::Clock_Wait(plan.sleepMicros);
    if (plan.spinUntilMicros <= 0) return;
    for (;;) {
        int64_t now = Timing_Time();
        // The monotonic counter never runs backwards; the second test only guards the fallback.
        if (now - start >= plan.spinUntilMicros || now < start) return;
        Thread_SpinPause();
    }
}
