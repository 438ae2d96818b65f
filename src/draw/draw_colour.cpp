#include "draw/draw_colour.h"

namespace {
uint32_t g_Colour = 0xFFFFFF;
float g_Alpha = 1;
} // namespace

uint32_t GR_Draw_GetColour() {
    return g_Colour;
}
float GR_Draw_GetAlpha() {
    return g_Alpha;
}
void GR_Draw_SetColour(uint32_t colour) {
    g_Colour = colour & 0xFFFFFF;
}
void GR_Draw_SetAlpha(float alpha) {
    g_Alpha = alpha;
}

void GR_GetQuadColours(uint32_t colour, float alpha, uint32_t out[4]) {
    const float scaled = alpha * 255.0f;
    // NaN and negative alphas give 0.
    const uint32_t a = scaled >= 255.0f ? 255u : scaled > 0.0f ? static_cast<uint32_t>(scaled) : 0u;
    const uint32_t word = a << 24 | (colour & 0xFFFFFF);
    for (int k = 0; k < 4; ++k) out[k] = word;
}
