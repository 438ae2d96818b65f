#include "runner/options.h"

bool g_CodeExecution = true;
bool g_DebugMode = false;
bool g_Windowed = false;
uint32_t g_DebugFeatures = 0;

bool g_ScriptTrace = false;
bool g_ErrorDialogEnabled = true;
bool g_Steam = false;
bool g_Headless = false;
bool g_SleepMarginFromCommandLine = false;
int32_t g_VertexBufferMethod = 0;
bool g_NoVertexBuffer = false;
bool g_VertexBufferMethodFromCommandLine = false;
bool g_ManualVSync = false;
bool g_Wallpaper = false;
