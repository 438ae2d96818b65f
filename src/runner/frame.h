// One turn of the main loop.
#pragma once

#include <cstdint>

// Runs one frame -> the game speed in frames per second.
int32_t Runner_Frame();
