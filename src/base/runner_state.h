// The runner's running flag, which the runtime reads (dispose methods run only while it is set).
#pragma once

#include "base/main_thread.h"

// 1 while the main loop runs (Run_Start sets it).
bool Runner_IsRunning();
void Runner_SetRunning(bool running);
