#include "runner/window_messages.h"

#include <atomic>

namespace {
// The window, its other messages and the thread-message handler join here when the window is
// built; the host itself only ever posts WM_QUIT.
std::atomic<bool> g_QuitPosted{false};
}  // namespace

void MainWindow_PostQuit() { g_QuitPosted.store(true); }

WindowMessage MainWindow_PeekMessage() {
    return g_QuitPosted.exchange(false) ? WindowMessage::Quit : WindowMessage::None;
}

void MainWindow_Destroy() { g_QuitPosted.store(false); }
