// The health bar: back and border, then the filled share of the bar in a colour between the
// minimum, middle and maximum colours. Every rectangle goes through GR_Draw_RectangleColour, so
// each takes the far-corner offset, the nudge and the draw alpha.
#include "draw/colour.h"
#include "draw/primitives.h"

namespace {

void Rect(float x1, float y1, float x2, float y2, int32_t colour, uint8_t outline) {
    GR_Draw_RectangleColour(x1, y1, x2, y2, colour, colour, colour, colour, outline);
}

} // namespace

void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, int32_t backColour,
                       int32_t minColour, int32_t midColour, int32_t maxColour, int32_t direction,
                       uint8_t showBack, uint8_t showBorder) {
    if (showBack != 0) {
        Rect(x1, y1, x2, y2, backColour, 0);
        if (showBorder != 0) Rect(x1, y1, x2, y2, 0, 1);
    }
    // Clamped; NaN counts as 0.
    amount = amount > 100.0f ? 100.0f : (amount > 0.0f ? amount : 0.0f);
    if (amount == 0.0f) return;
    const float f = amount / 100.0f;
    switch (direction) {
    case 1:
        x1 = x2 - (x2 - x1) * f;
        break;
    case 2:
        y2 = y1 + (y2 - y1) * f;
        break;
    case 3:
        y1 = y2 - (y2 - y1) * f;
        break;
    default:
        x2 = x1 + (x2 - x1) * f;
        break;
    }
    const uint32_t colour =
        amount > 50.0f
            ? MergeColour(static_cast<uint32_t>(midColour), static_cast<uint32_t>(maxColour),
                          (amount - 50.0f) / 50.0f)
            : MergeColour(static_cast<uint32_t>(minColour), static_cast<uint32_t>(midColour), amount / 50.0f);
    Rect(x1, y1, x2, y2, static_cast<int32_t>(colour), 0);
    if (showBorder != 0) Rect(x1, y1, x2, y2, 0, 1);
}
