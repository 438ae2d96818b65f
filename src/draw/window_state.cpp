#include "draw/window_state.h"

#include <cstring>
#include <string>

#include "gfx/main_window_state.h"
#include "platform/window/window.h"

bool Window_GetFullscreen() {
    PlatformWindow* window = MainWindow_Get();
    return window && window->IsFullscreen();
}

void Window_SetFullscreen(bool on) {
    PlatformWindow* window = MainWindow_Get();
    if (!window || window->IsFullscreen() == on) return;
    window->SetFullscreen(on);
    g_WindowRecord.isFullscreen = on;
    g_WindowRecord.shouldBeFullscreen = on;
}

void Window_SetCaption(const char* text, bool force) {
    PlatformWindow* window = MainWindow_Get();
    if (!window || !text) return;
    if (!force && window->Caption() == text) return;
    window->SetCaption(text);
}
