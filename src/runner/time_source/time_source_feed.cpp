#include "runner/time_source/time_source_feed.h"

// LEAST(runner): the time-source tree joins here; until then no root exists to receive the time.
void TimeSources_AddFrameTime(int64_t) {}
