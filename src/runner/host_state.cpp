#include "runner/host_state.h"

int32_t g_ExitCode = 0;
bool g_QuitSeen = false;
bool g_TimerWaitMode = false;
bool g_GameSwitch = false;
bool g_DebuggerPause = false;
int64_t g_FrameCount = 0;
bool g_DrawEnabled = true;
int64_t g_StartupTime = 0;
int64_t g_CalendarTimeAtLoad = 0;

char* g_CommandLine = nullptr;
char* g_CommandLineCopy = nullptr;
char* g_DataFilePath = nullptr;
