#include "runner/window/main_window.h"

#include <atomic>

#include "base/console.h"
#include "draw/window_state.h"
#include "platform/shared_block/shared_block.h"
#include "platform/window/window.h"
#include "runner/load_game.h"
#include "runner/options.h"
#include "runner/window/mouse_hook.h"
#include "runner/window/window_messages.h"

namespace {

constexpr const char* kDefaultCaption = "Made with Torvex";

// value x numerator / denominator, truncated; the scale of one side when the other shrinks.
int32_t Scale(int32_t value, int32_t numerator, int32_t denominator) {
    return denominator > 0 ? static_cast<int32_t>(static_cast<int64_t>(value) * numerator / denominator)
                           : value;
}

constexpr uint32_t kStyleFixed = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX; // 0xCA0000

// The decorations a style puts around the client area.
struct Insets {
    int32_t left, top, right, bottom;
};
Insets InsetsOf(uint32_t style) {
    if (style & WS_POPUP) return {0, 0, 0, 0};
    const int32_t x = platform::GetSystemMetrics(SM_CXFRAME);
    const int32_t y = platform::GetSystemMetrics(SM_CYFRAME);
    return {x, y + platform::GetSystemMetrics(SM_CYCAPTION), x, y};
}

// Where the window of a game started by a game change goes: the old client area, kept in the block.
WindowCreateParams ParamsFromBlock(const SharedRunnerBlock& block) {
    WindowCreateParams params;
    params.width = block.clientWidth > 0 ? block.clientWidth : 1;
    params.height = block.clientHeight > 0 ? block.clientHeight : 1;
    params.x = block.windowX;
    params.y = block.windowY;
    params.resizable = (block.createStyle & WS_THICKFRAME) != 0;
    params.borderless = (block.createStyle & WS_POPUP) != 0;
    params.fullscreen = block.fullscreen != 0;
    return params;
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

    out.windowedStyle = (in.optionFlags & WINDOW_OPTION_RESIZABLE) ? WS_OVERLAPPEDWINDOW : kStyleFixed;
    out.borderlessStyle = WS_POPUP | WS_SYSMENU;
    out.createStyle = out.fullscreen ? WS_POPUP : out.borderless ? out.borderlessStyle : out.windowedStyle;
    return out;
}

void Runner_CreateWindow(int32_t width, int32_t height) {
    // DirectInput's window start-up and the live-wallpaper desktop parent and monitor list join
    // here with the gamepads and the wallpaper mode.
    SharedRunnerBlock& block = *g_pSharedRunnerBlock;
    const bool fresh = g_SharedRunnerBlockFreshStart;
    WindowCreateParams params;
    WindowLayout layout{};
    if (fresh) {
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
        layout = Runner_LayoutWindow(in);
        params.width = layout.clientWidth;
        params.height = layout.clientHeight;
        params.x = layout.clientX;
        params.y = layout.clientY;
        params.resizable = layout.resizable;
        params.borderless = layout.borderless;
        params.fullscreen = layout.fullscreen;
    } else {
        params = ParamsFromBlock(block);
    }

    // The platform window carries no icons: there are none to load.
    g_pDebugConsole->Output("AdjustWindowRectEx\n");
    g_pDebugConsole->Output("RegisterClassEx\n");
    g_pDebugConsole->Output("CreateWindowEx\n");
    params.visible = false; // shown by the first presented frame
    params.proc = Runner_WndProc;
    PlatformWindow* window = PlatformWindow_Create(params);
    if (!window) {
        g_pErrorConsole->Output("Failed to create mainwindow\n");
        return;
    }

    if (fresh) {
        block.clientWidth = layout.clientWidth;
        block.clientHeight = layout.clientHeight;
        block.windowWidth = layout.frameWidth;
        block.windowHeight = layout.frameHeight;
        block.windowX = layout.frameX;
        block.windowY = layout.frameY;
        block.createStyle = layout.createStyle;
        // The style a windowed window has: borderless when the options (or the wallpaper) ask.
        block.currentStyle = layout.borderless ? layout.borderlessStyle : layout.windowedStyle;
        block.borderlessStyle = layout.borderlessStyle;
        block.borderStyle = layout.windowedStyle;
        if (layout.fullscreen) {
            block.savedWidth = layout.clientWidth;
            block.savedHeight = layout.clientHeight;
        }
        block.fullscreen = layout.fullscreen;
        block.exclusiveFullscreen = layout.fullscreen && !block.borderlessFullscreen;
    } else {
        // The old game's frame rectangle around the client area, with this game's decorations.
        const Insets insets = InsetsOf(block.createStyle);
        block.windowWidth = block.clientWidth + insets.left + insets.right;
        block.windowHeight = block.clientHeight + insets.top + insets.bottom;
        // The placement record's show state applies when the first presented frame shows the window.
    }
    block.windowHandle = reinterpret_cast<uintptr_t>(window);

    g_MainWindow = window;
    g_Window.showCursorOption = (g_GameOptionFlags & WINDOW_OPTION_SHOW_CURSOR) != 0;
    g_Window.captionMode = Window_CaptionModeFromFlags(g_GameOptionFlags);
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
    if (window == MainWindow_Get()) Runner_SetMouseHook(false); // the hook and its timer go with it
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
