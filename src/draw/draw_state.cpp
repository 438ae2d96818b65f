#include "draw/draw_state.h"

#include <cmath>

#include "draw/colour.h"
#include "draw/draw_entries.h"

DrawState g_DrawState;

uint32_t DrawSetColour(int32_t colour) {
    g_DrawState.colour = ColourWithAlpha(static_cast<uint32_t>(colour), g_DrawState.alpha);
    return g_DrawState.colour;
}

uint32_t DrawSetAlpha(float alpha) {
    g_DrawState.alpha = AlphaToByte(alpha);
    g_DrawState.colour = ColourWithAlpha(g_DrawState.colour, g_DrawState.alpha);
    return g_DrawState.colour;
}

void GR_Draw_SetCirclePrecision(int32_t precision) {
    if (precision < 4)
        precision = 4;
    else if (precision > kCirclePrecisionMax)
        precision = kCirclePrecisionMax;
    else
        precision &= ~3;
    g_DrawState.circlePrecision = precision;
    // The angle in single precision: (2i x pi) / n with a float pi.
    const float pi = 3.14159265358979f;
    for (int i = 0; i <= precision; ++i) {
        const float angle = float(2 * i) * pi / float(precision);
        g_DrawState.cosTable[i] = std::cos(angle);
        g_DrawState.sinTable[i] = std::sin(angle);
    }
}

void GR_Draw_InitCirclePrecision() {
    GR_Draw_SetCirclePrecision(24);
}

void DrawState_SetDefaultColour(uint32_t colour) {
    g_DrawState.defaultColour = colour;
    g_DrawState.colour = colour;
}

void DrawState_KeepPrimitiveOffset(bool keep) {
    if (keep) return;
    g_DrawState.offsetX = 0.0f;
    g_DrawState.offsetY = 0.0f;
}

void DrawState_GameStart() {
    g_DrawState.colour = g_DrawState.defaultColour;
}
