#include "base/runner_state.h"

bool g_Running = false;

bool Runner_IsRunning() {
    return g_Running;
}
void Runner_SetRunning(bool running) {
    g_Running = running;
}
