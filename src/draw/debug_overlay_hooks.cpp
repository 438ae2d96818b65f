#include "draw/debug_overlay_hooks.h"

DebugOverlayHooks g_DebugOverlayHooks{};
