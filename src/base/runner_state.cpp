#include "base/runner_state.h"

#include "runner/host_state.h"

bool Runner_IsRunning() {
    return g_Running;
}
void Runner_SetRunning(bool running) {
    g_Running = running;
}
