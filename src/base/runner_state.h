// The runner's running flag, which the layers below the host read (dispose methods run only while it is set).
#pragma once

#include "base/main_thread.h"

// 1 while the main loop runs (Run_Start sets it); the host writes it directly.
extern bool g_Running;
bool Runner_IsRunning();
void Runner_SetRunning(bool running);
