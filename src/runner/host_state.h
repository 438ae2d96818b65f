// Process-wide state of the runner host, owned by the main thread.
#pragma once

#include <cstdint>

#include "base/runner_state.h"     // g_Running
#include "gfx/main_window_state.h" // g_WindowRequestWidth, g_WindowRequestHeight

extern int32_t g_ExitCode;   // returned by Runner_Main; game_end, the uncaught-exception path
extern bool g_QuitSeen;      // WM_QUIT was taken from the queue
extern bool g_TimerWaitMode; // the live-wallpaper mouse hook runs the frames from a timer
extern bool g_GameSwitch;    // the outer loop of Runner_Main runs again
extern bool g_DebuggerPause; // the remote debugger holds the game
extern int64_t g_FrameCount; // frames run since the game started
extern bool g_DrawEnabled;
extern int64_t g_StartupTime;        // Timing_Time when Runner_Init started the clock
extern int64_t g_CalendarTimeAtLoad; // time(nullptr) once the data file was read

// The UTF-8 command line this pass parses (replaced on a game switch), and its private copy.
extern char* g_CommandLine;
extern char* g_CommandLineCopy;
// The data file: found beside the executable or named by -game; absolute before start-up.
extern char* g_DataFilePath;

// The window size asked for by the game (g_WindowRequestWidth, g_WindowRequestHeight) is the
// window state's.
