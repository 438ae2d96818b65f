// The debug overlay's state: set by the runner host (-debug) and by the debug built-ins
// (show_debug_overlay, show_debug_log), read by the overlay.
#pragma once

#include <cstdint>

// Bits of the two overlay words: the overlay is open; the "FPS" and "Log" windows.
constexpr uint32_t DEBUG_OVERLAY_OPEN = 0x40000000u;
constexpr uint32_t DEBUG_OVERLAY_FPS_WINDOW = 0x2u;
constexpr uint32_t DEBUG_OVERLAY_LOG_WINDOW = 0x4u;

// The overlay's own word of debug features: which windows are shown and whether the overlay is
// open (-debug sets 0x40000002, as in the runner's word).
extern uint32_t g_DebugOverlayWord;
// The same bits, set while a window is expanded rather than collapsed (-debug sets 0x40000002).
extern uint32_t g_DebugOverlayExpandedFlags;
extern float g_DebugOverlayScale;          // 0.5 to 4, 1 at start
extern float g_DebugOverlayAlpha;          // 0 to 1, 0.8 at start
extern bool g_DebugOverlayGamepadNav;      // the overlay takes gamepad input (on at start)
extern int32_t g_DebugOverlayGamepadIndex; // the gamepad slot it takes it from; -1 all

// The gamepad the overlay reads: -1 without gamepad input, else the chosen index, -3 when every
// gamepad may be used (index -1).
int32_t DebugOverlay_GamepadInput();

// Whether the overlay wants the mouse or the keyboard (the step then generates no such events).
// LEAST(ui): there is no Dear ImGui context to want them yet: both answer false.
bool IsMouseOverDebugOverlay();
bool IsKeyboardUsedByDebugOverlay();
