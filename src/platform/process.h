// Process and scheduler services of start-up: the stand-ins for the multimedia timer periods
// (timeGetDevCaps, timeBeginPeriod, timeEndPeriod), priority classes, thread priority, power
// throttling and the multimedia class scheduler (MMCSS). Failures come back as error codes (errno
// values on Linux) for the caller to print; none of them is fatal.
//
// Linux backing: timers already have sub-millisecond resolution, so periods always succeed and
// change nothing. Priorities are nice values of the calling thread (new threads inherit them):
// high -10, above normal -5, and the main thread's "highest" two steps above its class. Raising
// them needs CAP_SYS_NICE; without it the calls fail with EACCES and the process keeps its
// priority. There is no power throttling of timers (answered as done) and no MMCSS (ENOSYS).
#pragma once

#include <cstdint>

namespace platform {

struct TimerCaps {
    uint32_t periodMin; // milliseconds
    uint32_t periodMax;
};
bool Timer_GetDevCaps(TimerCaps* caps);
bool Timer_BeginPeriod(uint32_t ms);
void Timer_EndPeriod(uint32_t ms);

enum class PriorityClass { AboveNormal, High };
// 0 on success, else the error code.
uint32_t Process_SetPriorityClass(PriorityClass priority);
uint32_t Thread_SetHighestPriority();
// Keeps the process's timer resolution while power throttling is in force -> success.
bool Process_KeepTimerResolution();
// Registers the calling thread with a multimedia task ("Games") -> 0 and a handle, else the error.
uint32_t Thread_RegisterMultimediaTask(const char* task, void** handle);
uint32_t Thread_SetMultimediaPriorityCritical(void* handle);

// The process's private bytes (the process memory counters' PrivateUsage): on Linux the resident
// anonymous memory of /proc/self/status ("RssAnon") -> -1 when it cannot be read.
int64_t Process_PrivateBytes();

} // namespace platform
