#include "draw/letterbox.h"

LetterboxRect Letterbox_Fit(float sw, float sh, float x, float y, float w, float h) {
    if (!(sw > 0.0f) || !(sh > 0.0f)) return {x, y, w, h};
    const float fittedHeight = w * sh / sw;
    if (h > fittedHeight) return {x, y + (h - fittedHeight) * 0.5f, w, fittedHeight};
    if (h < fittedHeight) {
        const float fittedWidth = h * sw / sh;
        return {x + (w - fittedWidth) * 0.5f, y, fittedWidth, h};
    }
    return {x, y, w, h};
}
