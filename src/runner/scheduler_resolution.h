// The timer period the process asks of the scheduler for the whole run.
#pragma once

#include <cstdint>

// Ends a period set earlier ("Unsetting previous scheduler resolution of %d\n", the sleep margin
// restored); then for ms > 0 sets the period, clamped into the timer's range ("Setting scheduler
// resolution to %d\n"), and lowers the sleep margin to at most the period. Lines on the debug console.
void Timing_SetSchedulerResolution(int32_t ms);
// The period in force, or -1.
int32_t Timing_GetSchedulerResolution();
