#include "ui/debug_overlay.h"

uint32_t g_DebugOverlayWord = 0;
uint32_t g_DebugOverlayExpandedFlags = 0;
float g_DebugOverlayScale = 1.0f;
float g_DebugOverlayAlpha = 0.8f;
bool g_DebugOverlayGamepadNav = true;
int32_t g_DebugOverlayGamepadIndex = -1;
