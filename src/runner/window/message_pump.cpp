// The main thread's message pump: the main loop's drain after every frame.
#include "base/main_thread.h"
#include "platform/window/window.h"
#include "runner/host.h"
#include "runner/host_state.h"
#include "runner/window/window_messages.h"

// WM_QUIT stops the run and the drain (what follows it stays queued); a message without a window
// goes to the thread-message handler; the others go to their window's procedure. Modal dialogs
// print and answer without a window here, so none takes messages from the pump.
void Runner_ProcessMessages() {
    if (!IsMainThread()) return;
    WindowMessage msg;
    while (platform::PeekMessage(&msg)) {
        if (msg.message == WM_QUIT) {
            g_Running = false;
            g_QuitSeen = true;
            return;
        }
        if (!msg.window) {
            Runner_ThreadMessage(msg.message, msg.wParam, msg.lParam);
            continue;
        }
        platform::DispatchMessage(msg);
    }
}
