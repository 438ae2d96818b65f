// A runner with its main window and GPU on the null backends, a display and the frame clocks started, as
// the start-up stages leave them; frames run back to back without sleeping.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/console.h"
#include "base/job_manager.h"
#include "base/timing.h"
#include "draw/draw_frame.h"
#include "gfx/display.h"
#include "input/io.h"
#include "io/pause_event.h"
#include "platform/shared_block/shared_block.h"
#include "platform/window/null/null_window.h"
#include "platform/window/window.h"
#include "runner/frame/frame.h"
#include "runner/frame/frame_wait.h"
#include "runner/game_options.h"
#include "runner/host.h"
#include "runner/host_state.h"
#include "runner/load_game.h"
#include "runner/room_change.h"
#include "runner/window/main_window.h"
#include "runner/window/window_messages.h"
#include "ui/frame_timing.h"
#include "world/frame_timing.h"

class RunnerWindowTest : public ::testing::Test {
protected:
    static std::string& Console() {
        static std::string text;
        return text;
    }

    void SetUp() override {
        setenv("SKARROW_WINDOW", "null", 1);
        setenv("SKARROW_GPU", "null", 1); // frames run without drawing pixels
        Timing_Init();
        platform::ResetMessageQueue();
        Console().clear();
        Console_SetOutputHook([](const char* text) { Console() += text; });
        NullWindow_SetScreenSize(1920, 1080);
        SharedRunnerBlock_SetDefaults(g_pSharedRunnerBlock);
        g_RoomChangeCode = ROOM_CHANGE_NONE;
        g_DrawEnabled = true;
        g_DebuggerPause = false;
        g_FrameCount = 0;
        g_DrawCounter = 0;
        JobManager_Create();
        IO_Init();
        PauseEvent_Reset();
        FrameTiming_Clear();
    }

    void TearDown() override {
        MainWindow_Destroy();
        Display_Shutdown();
        Frame_SetTestNoWait(false);
        Frame_SetTimingMethod(TIMING_METHOD_DEFAULT);
        g_Running = false;
        g_QuitSeen = false;
        g_GameOptionFlags = 0;
        g_OptionFullscreenToggle = true;
        g_OptionFreezeWhenInactive = false;
        g_LogActivation = false;
        g_RoomChangeCode = ROOM_CHANGE_NONE;
        g_WindowRequestWidth = g_WindowRequestHeight = -1;
        g_DebuggerPause = false;
        PauseEvent_Reset();
        Console_SetOutputHook(nullptr);
        NullWindow_SetScreenSize(1920, 1080);
    }

    // The "Create Window" to "Run_Start" part of start-up, with the given header option flags.
    void StartRunner(uint32_t optionFlags = 0, int width = 640, int height = 480) {
        g_GameOptionFlags = optionFlags;
        Runner_CreateWindow(width, height);
        ASSERT_NE(MainWindow_Get(), nullptr);
        ASSERT_TRUE(GR_D3D_Init(MainWindow_Get(), width, height, optionFlags));
        Timing_SetFPS(60);
        Frame_SetTimingMethod(TIMING_METHOD_DEFAULT);
        Frame_SetTestNoWait(true);
        g_Running = true;
        Frame_ResetClocks(Timing_Time());
    }

    static NullWindow* Window() { return static_cast<NullWindow*>(MainWindow_Get()); }

    // One turn of the main loop.
    static int32_t Turn() {
        int32_t fps = Runner_Frame();
        Runner_ProcessMessages();
        return fps;
    }

    // Shows the window and takes the focus, as the first presented frame does.
    static void ShowAndFocus() {
        Window()->Show(SW_SHOWDEFAULT);
        Runner_ProcessMessages();
    }

    // The injected messages reach the input layer and become the game-visible state.
    static void Deliver() {
        Runner_ProcessMessages();
        IO_StartFrame();
    }
};
