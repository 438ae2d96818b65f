// The window built-ins on a real SDL window (under a virtual X server in CI): full screen on and
// off changes the window's own state, and the caption reaches it only in caption modes 2 and 3.
// Skipped where no display opens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "draw/window_state.h"
#include "gfx/display.h"
#include "gfx/main_window_state.h"
#include "platform/shared_block/shared_block.h"
#include "platform/window/window.h"
#include "runner/load_game.h"
#include "runner/window/main_window.h"

namespace {

TEST(WindowSdlTest, FullScreenAndCaptionReachTheSdlWindow) {
    setenv("SKARROW_WINDOW", "sdl", 1);
    setenv("SKARROW_GPU", "null", 1);
    SharedRunnerBlock_SetDefaults(g_pSharedRunnerBlock);
    Window_ResetState();
    g_GameOptionFlags = 0;
    Runner_CreateWindow(320, 240);
    unsetenv("SKARROW_WINDOW");
    PlatformWindow* window = MainWindow_Get();
    if (!window) GTEST_SKIP() << "no SDL window here: " << PlatformWindow_Error();
    ASSERT_STREQ(window->BackendName(), "sdl");
    ASSERT_TRUE(GR_D3D_Init(window, 320, 240, 0));

    Window_SetFullscreen(true);
    EXPECT_FALSE(window->IsFullscreen()) << "the display reset switches";
    Graphics_ResetDevice();
    EXPECT_TRUE(window->IsFullscreen());
    EXPECT_TRUE(window->IsExclusiveFullscreen());
    Window_SetFullscreen(false);
    Graphics_ResetDevice();
    EXPECT_FALSE(window->IsFullscreen());

    g_Window.captionMode = 3;
    Window_SetCaption("Mode three", false);
    EXPECT_EQ(window->Caption(), "Mode three");
    g_Window.captionMode = 1;
    Window_SetCaption("Mode one", false);
    EXPECT_EQ(window->Caption(), "Mode three");

    Display_Shutdown();
    MainWindow_Destroy();
    g_DisplayResetCountdown = 0;
    Window_ResetState();
}

} // namespace
