// The runner's microsecond clock and its frame-accurate wait.
//
// Timing_Time counts microseconds from Timing_Init on the high-resolution counter, or on the
// millisecond tick count (x 1000) when there is none. Timing_Sleep sleeps for most of a wait and
// spins through the last stretch (the sleep margin), because a sleeping thread wakes late by up to
// a scheduler period. Both may run on any thread.
#pragma once

#include <cstdint>

void Timing_Init();
int64_t Timing_Time();
// The raw counter value read by Timing_Init (0 before it runs); randomize mixes it into its clock seed.
int64_t Timing_StartCount();

// Waits `microseconds` (capped at 3,000,000; nothing for 0 or less). Without spin the whole time
// is slept; with spin the time less the sleep margin is slept in whole milliseconds, then the
// thread spins on Timing_Time until the time has passed.
void Timing_Sleep(int64_t microseconds, bool spin);

// Sleep margin in milliseconds (-sleepmargin, options.ini "SleepMargin",
// display_set_sleep_margin).
extern int32_t g_SleepMargin;

// How Timing_Sleep divides a wait: `sleepMicros` on the thread's timer, then a spin until
// `spinUntilMicros` after the start (0: no spin).
struct TimingSleepPlan {
    int64_t sleepMicros;
    int64_t spinUntilMicros;
};
TimingSleepPlan Timing_PlanSleep(int64_t microseconds, bool spin, int32_t marginMs);

// counter ticks at `frequency` per second -> microseconds, without overflowing for long runs.
int64_t Timing_CounterToMicros(int64_t ticks, int64_t frequency);
