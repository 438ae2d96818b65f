#include "ui/debug_overlay.h"

uint32_t g_DebugOverlayWord = 0;
