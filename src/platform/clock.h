// The performance counter, tick count and waits the runner's clock is written against.
// One Linux backing: CLOCK_MONOTONIC for the counter (so it never runs backwards) and
// clock_nanosleep on an absolute deadline for the waits (so signals do not cut them short).
#pragma once

#include <cstdint>

namespace platform {

// Counts per second of Clock_Counter; 0 when there is no high-resolution counter.
int64_t Clock_Frequency();
// The high-resolution counter (nanoseconds of CLOCK_MONOTONIC).
int64_t Clock_Counter();
// Milliseconds since an arbitrary start, the fallback clock.
uint64_t Clock_TickCount64();
// Blocks the calling thread for at least `microseconds` (nothing for 0 or less).
void Clock_Wait(int64_t microseconds);

} // namespace platform
