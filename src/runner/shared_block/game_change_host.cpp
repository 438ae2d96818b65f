#include "runner/shared_block/game_change_host.h"

#include "audio/audio.h"
#include "draw/draw_frame.h"
#include "draw/window_state.h"
#include "gfx/display.h"
#include "io/game_change.h"
#include "platform/shared_block/shared_block.h"
#include "platform/window/window.h"
#include "runner/load_game.h"
#include "runner/options.h"
#include "runner/window/main_window.h"

namespace {

bool LiveWallpaper() {
    return g_Wallpaper;
}

void LeaveFullscreen() {
    Window_SetFullscreen(false);
    Graphics_ResetDevice();
}

void ShutDownAbove() {
    Audio_Quit();
    Display_Shutdown();
}

} // namespace

void GameChange_WriteWindowState(SharedRunnerBlock* block) {
    PlatformWindow* window = MainWindow_Get();
    if (!window) return;
    int width = 0, height = 0, x = 0, y = 0, frameWidth = 0, frameHeight = 0;
    window->GetClientSize(&width, &height);
    window->GetPosition(&x, &y);
    window->GetFrameSize(&frameWidth, &frameHeight);
    block->windowWidth = width;
    block->windowHeight = height;
    block->windowX = x;
    block->windowY = y;
    const uint32_t style = window->IsFullscreen()                           ? WS_POPUP
                           : (g_GameOptionFlags & WINDOW_OPTION_BORDERLESS) ? block->borderlessStyle
                                                                            : block->borderStyle;
    block->createStyle = style & ~WS_VISIBLE;

    WindowPlacement& placement = block->placement;
    placement = WindowPlacement{};
    placement.length = sizeof(WindowPlacement);
    placement.showCommand = window->IsMinimised()   ? SW_SHOWMINIMIZED
                            : window->IsMaximised() ? SW_MAXIMIZE
                                                    : SW_SHOWNORMAL;
    // The frame rectangle around the client area: the decorations sit left, right and below
    // equally, the caption above.
    const int side = (frameWidth - width) / 2;
    placement.normalLeft = x - side;
    placement.normalTop = y - (frameHeight - height - side);
    placement.normalRight = placement.normalLeft + frameWidth;
    placement.normalBottom = placement.normalTop + frameHeight;
}

void GameChange_RegisterHooks() {
    GameChangeHooks hooks;
    hooks.liveWallpaper = LiveWallpaper;
    hooks.writeWindowState = GameChange_WriteWindowState;
    hooks.leaveFullscreen = LeaveFullscreen;
    hooks.shutDown = ShutDownAbove;
    GameChange_SetHooks(hooks);
}
