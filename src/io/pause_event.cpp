#include "io/pause_event.h"

#include <atomic>

#include "base/console.h"

namespace {
std::atomic<bool> g_Raised{false};
bool g_Registered = false; // main thread only
} // namespace

void PauseEvent_Raise() {
    g_Raised.store(true);
}

void PauseEvent_Update() {
    if (g_Raised.exchange(false)) {
        g_pDebugConsole->Output("Pause event has been registered for this frame\n");
        g_Registered = true;
    } else if (g_Registered) {
        g_pDebugConsole->Output("Pause event has been unregistered\n");
        g_Registered = false;
    }
}

bool PauseEvent_IsRegistered() {
    return g_Registered;
}

void PauseEvent_Reset() {
    g_Raised.store(false);
    g_Registered = false;
}
