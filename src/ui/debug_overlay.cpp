#include "ui/debug_overlay.h"

uint32_t g_DebugOverlayWord = 0;
uint32_t g_DebugOverlayExpandedFlags = 0;
float g_DebugOverlayScale = 1.0f;
float g_DebugOverlayAlpha = 0.8f;
bool g_DebugOverlayGamepadNav = true;
int32_t g_DebugOverlayGamepadIndex = -1;

int32_t DebugOverlay_GamepadInput() {
    if (!g_DebugOverlayGamepadNav) return -1;
    return g_DebugOverlayGamepadIndex == -1 ? -3 : g_DebugOverlayGamepadIndex;
}

bool IsMouseOverDebugOverlay() {
    return false;
}

bool IsKeyboardUsedByDebugOverlay() {
    return false;
}
