// What the window backends share with the message queue; not for callers of the window layer.
#pragma once

#include "platform/window/window.h"

#include <vector>

namespace platform::window_internal {

// Appends input the system delivered for `window` (null: for the thread). The async key state
// changes now; the key state changes when the message is taken from the queue.
void QueueInput(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// A backend's source of system events. PeekMessage calls pump (on the thread that installed the
// source) when the queue runs dry; WaitMessage calls wait; a post from another thread calls wake
// so that a waiting wait returns.
struct EventSource {
    void (*pump)();
    bool (*wait)(uint32_t timeoutMs); // true when an event may be waiting
    void (*wake)();
};
// Installs the source (null: none) and makes the calling thread its pump thread.
void SetEventSource(const EventSource* source);

// Drops the window's queued messages (it is being destroyed).
void ForgetWindow(PlatformWindow* window);

// Sets a lock key's toggle bit in both key-state tables (the system's lock state at start-up).
void SetToggled(int vk, bool on);

// The messages of a window gaining or losing the keyboard focus, in Windows' order:
// WM_ACTIVATEAPP 1, WM_NCACTIVATE 1, WM_ACTIVATE WA_ACTIVE, WM_SETFOCUS; or WM_NCACTIVATE 0,
// WM_ACTIVATE WA_INACTIVE (lParam 0: another program takes it), WM_ACTIVATEAPP 0, WM_KILLFOCUS.
void AppendActivation(PlatformWindow* window, bool active, std::vector<WindowMessage>& out);

} // namespace platform::window_internal
