// The time the frame loop gives the time-source tree.
#pragma once

#include <cstdint>

// Feeds the real time since the last frame to the global root and to the hidden root of the
// call_later sources, each when it exists.
void TimeSources_AddFrameTime(int64_t elapsedMicros);
