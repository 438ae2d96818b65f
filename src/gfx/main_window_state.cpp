#include "gfx/main_window_state.h"

std::atomic<PlatformWindow*> g_MainWindow{nullptr};
int32_t g_DisplayResetCountdown = 0;
int32_t g_CanvasRequestWidth = -1;
int32_t g_CanvasRequestHeight = -1;
int32_t g_WindowRequestWidth = -1;
int32_t g_WindowRequestHeight = -1;
bool g_WindowPositionPending = false;
int32_t g_WindowPendingX = 0;
int32_t g_WindowPendingY = 0;
bool g_WindowCentreRequest = false;
