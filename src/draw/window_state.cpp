#include "draw/window_state.h"

#include <cstring>
#include <string>

#include "gfx/main_window_state.h"
#include "platform/shared_block/shared_block.h"
#include "platform/window/window.h"

bool Window_GetFullscreen() {
    PlatformWindow* window = MainWindow_Get();
    return window && window->IsFullscreen();
}

void Window_SetFullscreen(bool on) {
    PlatformWindow* window = MainWindow_Get();
    if (!window || window->IsFullscreen() == on) return;
    SharedRunnerBlock& block = *g_pSharedRunnerBlock;
    if (on) window->GetClientSize(&block.savedWidth, &block.savedHeight);
    window->SetFullscreen(on);
    block.fullscreen = on;
    block.exclusiveFullscreen = on && !block.borderlessFullscreen;
}

void Window_SetCaption(const char* text, bool force) {
    PlatformWindow* window = MainWindow_Get();
    if (!window || !text) return;
    if (!force && window->Caption() == text) return;
    window->SetCaption(text);
}
