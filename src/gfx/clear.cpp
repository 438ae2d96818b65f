#include "gfx/clear.h"

namespace {
uint32_t g_LastClearColour = 0;
}

void Graphics_Clear(uint32_t colour, float, int, uint32_t flags) {
    if (flags & kClearColour) g_LastClearColour = colour;
}

uint32_t Graphics_LastClearColour() {
    return g_LastClearColour;
}
