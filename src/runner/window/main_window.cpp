#include "runner/window/main_window.h"

#include <atomic>

#include "base/console.h"
#include "draw/window_state.h"
#include "platform/window/window.h"
#include "runner/load_game.h"
#include "runner/options.h"
#include "runner/window/window_messages.h"

namespace {

constexpr const char* kDefaultCaption = "Made with Torvex";

// value x numerator / denominator, truncated; the scale of one side when the other shrinks.
int32_t Scale(int32_t value, int32_t numerator, int32_t denominator) {
    return denominator > 0 ? static_cast<int32_t>(static_cast<int64_t>(value) * numerator / denominator)
                           : value;
}
} // namespace

WindowLayout Runner_LayoutWindow(const WindowLayoutInput& in) {
    WindowLayout out{};
    const bool keepAspect = in.optionFlags & WINDOW_OPTION_KEEP_ASPECT;
    out.borderless = (in.optionFlags & WINDOW_OPTION_BORDERLESS) || in.wallpaper;
    out.fullscreen = (in.optionFlags & WINDOW_OPTION_FULLSCREEN) || in.wallpaper;
    out.resizable = (in.optionFlags & WINDOW_OPTION_RESIZABLE) && !out.borderless;

    int32_t width = in.width, height = in.height;
    if (in.screenWidth < width) {
        if (keepAspect) height = Scale(height, in.screenWidth, width);
        width = in.screenWidth;
    }
    const int32_t allowance = out.borderless ? 0 : in.captionHeight + 2 * in.frameY;
    if (in.screenHeight - allowance < height) {
        if (keepAspect) width = Scale(width, in.screenHeight - allowance, height);
        height = in.screenHeight - allowance;
    }
    out.clientWidth = width;
    out.clientHeight = height;

    // The frame grows the client rectangle by the decorations and is centred on the screen.
    const int32_t left = out.borderless ? 0 : in.frameX;
    const int32_t top = out.borderless ? 0 : in.frameY + in.captionHeight;
    const int32_t bottom = out.borderless ? 0 : in.frameY;
    out.frameWidth = width + 2 * left;
    out.frameHeight = height + top + bottom;
    out.frameX = (in.screenWidth - out.frameWidth) / 2;
    out.frameY = (in.screenHeight - out.frameHeight) / 2;
    out.clientX = out.frameX + left;
    out.clientY = out.frameY + top;
    return out;
}

void Runner_CreateWindow(int32_t width, int32_t height) {
    // DirectInput's window start-up and the live-wallpaper desktop parent and monitor list join
    // here with the gamepads and the wallpaper mode. After a game switch the window comes from the
    // shared window record, which joins with the game switch; until then every window is a first one.
    WindowLayoutInput in{};
    in.width = width > 0 ? width : 1;
    in.height = height > 0 ? height : 1;
    in.screenWidth = platform::GetSystemMetrics(SM_CXSCREEN);
    in.screenHeight = platform::GetSystemMetrics(SM_CYSCREEN);
    in.optionFlags = g_GameOptionFlags;
    in.wallpaper = g_Wallpaper;
    in.captionHeight = platform::GetSystemMetrics(SM_CYCAPTION);
    in.frameX = platform::GetSystemMetrics(SM_CXFRAME);
    in.frameY = platform::GetSystemMetrics(SM_CYFRAME);
    const WindowLayout layout = Runner_LayoutWindow(in);

    // The platform window carries no icons: there are none to load.
    g_pDebugConsole->Output("AdjustWindowRectEx\n");
    g_pDebugConsole->Output("RegisterClassEx\n");
    g_pDebugConsole->Output("CreateWindowEx\n");
    WindowCreateParams params;
    params.width = layout.clientWidth;
    params.height = layout.clientHeight;
    params.x = layout.clientX;
    params.y = layout.clientY;
    params.resizable = layout.resizable;
    params.borderless = layout.borderless;
    params.fullscreen = layout.fullscreen;
    params.visible = false; // shown by the first presented frame
    params.proc = Runner_WndProc;
    PlatformWindow* window = PlatformWindow_Create(params);
    if (!window) {
        g_pErrorConsole->Output("Failed to create mainwindow\n");
        return;
    }

    WindowRecord& r = g_WindowRecord;
    r = WindowRecord{};
    r.windowWidth = layout.clientWidth;
    r.windowHeight = layout.clientHeight;
    r.frameWidth = layout.frameWidth;
    r.frameHeight = layout.frameHeight;
    r.x = layout.frameX;
    r.y = layout.frameY;
    r.resizable = layout.resizable;
    r.borderless = layout.borderless;
    r.fullscreenStyle = layout.fullscreen;
    if (layout.fullscreen) {
        r.savedWidth = layout.clientWidth;
        r.savedHeight = layout.clientHeight;
    }
    r.shouldBeFullscreen = r.isFullscreen = layout.fullscreen;

    g_MainWindow = window;
    Window_SetCaption(g_GameDisplayName && *g_GameDisplayName ? g_GameDisplayName : kDefaultCaption, true);
    WindowMessages_Reset();
    window->SetCursor(Runner_GameCursor());
}

void Runner_ShowWindow() {
    PlatformWindow* window = MainWindow_Get();
    if (!window) return;
    window->Show(SW_SHOWDEFAULT);
    window->BringToFront();
    window->SetTopmost(false);
    window->SetTopmost(true);
    window->SetTopmost(false);
}

void Runner_DestroyWindow(PlatformWindow* window) {
    if (!window) return;
    // The live-wallpaper mouse hook and its timer are released here once they exist.
    PlatformWindow* expected = window;
    g_MainWindow.compare_exchange_strong(expected, nullptr);
    PlatformWindow_Destroy(window);
}

void MainWindow_PostQuit() {
    if (PlatformWindow* window = MainWindow_Get()) {
        window->PostMessage(WM_QUIT, 0, 0);
    } else {
        platform::PostQuitMessage(0);
    }
}

void MainWindow_Destroy() {
    Runner_DestroyWindow(MainWindow_Get());
    platform::ResetMessageQueue();
}
