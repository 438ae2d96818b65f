// The debug overlay's state that the runner host sets.
#pragma once

#include <cstdint>

// The overlay's own word of debug features (-debug sets 0x40000002, as in the runner's word).
extern uint32_t g_DebugOverlayWord;
