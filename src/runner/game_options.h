// Game options that the runner host reads.
#pragma once

// Alt+Enter switches between window and full screen (flag bit 9; on until an options chunk says).
extern bool g_OptionFullscreenToggle;
// Freeze while the window is inactive (flag bit 15): the frame skips its update and draw.
extern bool g_OptionFreezeWhenInactive;
