#include "runner/scheduler_resolution.h"

#include "base/console.h"
#include "base/timing.h"
#include "platform/process.h"

namespace {
bool g_PeriodSet = false;
int32_t g_Period = -1;
int32_t g_SavedSleepMargin = 0;
} // namespace

void Timing_SetSchedulerResolution(int32_t ms) {
    if (g_PeriodSet) {
        platform::Timer_EndPeriod(static_cast<uint32_t>(g_Period));
        g_pDebugConsole->Output("Unsetting previous scheduler resolution of %d\n", g_Period);
        g_SleepMargin = g_SavedSleepMargin;
        g_PeriodSet = false;
        g_Period = -1;
    }
    if (ms <= 0) return;
    platform::TimerCaps caps;
    if (!platform::Timer_GetDevCaps(&caps)) return;
    uint32_t period = static_cast<uint32_t>(ms);
    if (period < caps.periodMin) period = caps.periodMin;
    if (period > caps.periodMax) period = caps.periodMax;
    if (!platform::Timer_BeginPeriod(period)) return;
    g_PeriodSet = true;
    g_Period = static_cast<int32_t>(period);
    g_pDebugConsole->Output("Setting scheduler resolution to %d\n", g_Period);
    g_SavedSleepMargin = g_SleepMargin;
    if (g_Period < g_SleepMargin) g_SleepMargin = g_Period;
}

int32_t Timing_GetSchedulerResolution() {
    return g_PeriodSet ? g_Period : -1;
}
