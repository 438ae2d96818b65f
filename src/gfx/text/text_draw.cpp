// The draw_text family and the string measurements: lines from Text_SplitLines, aligned, drawn in
// one pass, or two when the font's drop shadow asks for a shadow pass first.
#include <cmath>

#include "gfx/font/font.h"
#include "gfx/font/font_sdf.h"
#include "gfx/text/text.h"
#include "gfx/text/text_internal.h"

namespace {

int32_t Separation(CFontTX* font, int32_t separation) {
    return separation < 0 ? font->GetLineHeight() : separation;
}

// The current font (brought up to date) and the text split into its lines -> null, with no lines,
// when there is no text or no font.
CFontTX* CurrentFontLines(const char* text, int32_t wrapWidth, TStringList* list) {
    if (!text) return nullptr;
    Font_RefreshCurrent();
    CFontTX* font = Text_CurrentFont();
    if (font) Text_SplitLines(text, wrapWidth, list);
    return font;
}

void Unscaled(float x, float y, float* ox, float* oy) {
    *ox = x;
    *oy = y;
}

// Text_Draw and Text_DrawColour differ in their vertical alignment and line drawer.
template <class Line>
void DrawPlain(float x, float y, const char* text, int32_t separation, int32_t wrapWidth, bool colourForm,
               Line drawLine) {
    TStringList list;
    CFontTX* font = CurrentFontLines(text, wrapWidth, &list);
    if (!font) return;
    const int32_t m = font->GetLineHeight();
    const int32_t s = Separation(font, separation);
    const int32_t n = list.count;
    const int32_t valign = Text_GetValign();
    if (colourForm) {
        if (valign == 1)
            y -= float((s * n) / 2);
        else if (valign == 2)
            y -= float(s * n);
    } else {
        if (valign == 1) {
            y -= float(m / 2);
            y -= float(s * (n - 1) / 2);
        } else if (valign == 2) {
            y -= float(m);
            y -= float(s * (n - 1));
        }
    }
    const int32_t halign = Text_GetHalign();
    text_internal::Passes(font, nullptr, Unscaled, [&](float ox, float oy) {
        int32_t j = 0;
        for (TextLine* line = list.first; line; line = line->next, ++j) {
            if (!line->text[0]) continue;
            float lx = x + ox;
            if (halign != 0) {
                const int32_t w = font->MeasureLine(line->text, 0);
                lx += float(halign == 1 ? -(w / 2) : -w);
            }
            drawLine(font, lx, y + oy + float(j * s), line->text);
        }
    });
}

template <class Line>
void DrawRotated(float x, float y, const char* text, int32_t separation, int32_t wrapWidth, float xScale,
                 float yScale, float angle, Line drawLine) {
    TStringList list;
    CFontTX* font = CurrentFontLines(text, wrapWidth, &list);
    if (!font) return;
    const float s = float(Separation(font, separation));
    const float n = float(list.count);
    const float radians = angle * 3.1415927f / 180.0f;
    const float c = std::cos(radians), d = std::sin(radians);
    const float stepX = d * yScale * s, stepY = c * yScale * s;
    const int32_t valign = Text_GetValign();
    if (valign == 1) {
        x -= n * stepX * 0.5f;
        y -= n * stepY * 0.5f;
    } else if (valign == 2) {
        x -= n * stepX;
        y -= n * stepY;
    }
    const float kx = xScale * font->scaleX, ky = yScale * font->scaleY;
    const int32_t halign = Text_GetHalign();
    auto shadow = [&](float offX, float offY, float* ox, float* oy) {
        const float sx = offX * kx, sy = offY * ky;
        *ox = sx * c + sy * d;
        *oy = -sx * d + sy * c;
    };
    text_internal::Passes(font, nullptr, shadow, [&](float ox, float oy) {
        float lx = x + ox, ly = y + oy;
        for (TextLine* line = list.first; line; line = line->next) {
            if (line->text[0]) {
                float h = 0;
                if (halign != 0) {
                    const float w = float(font->MeasureLine(line->text, 0));
                    h = halign == 1 ? -(w * xScale * 0.5f) : -(w * xScale);
                }
                drawLine(font, lx + h * c, ly - h * d, line->text, kx, ky);
            }
            lx += stepX;
            ly += stepY;
        }
    });
}

} // namespace

void Text_Draw(float x, float y, const char* text, int32_t separation, int32_t wrapWidth) {
    const int32_t colour = static_cast<int32_t>(text_internal::DrawColour() & 0xFFFFFFu);
    const float alpha = text_internal::DrawAlpha();
    DrawPlain(x, y, text, separation, wrapWidth, false,
              [&](CFontTX* font, float lx, float ly, const uint32_t* line) {
                  font->DrawLine(lx, ly, line, colour, alpha);
              });
}

void Text_DrawColour(float x, float y, const char* text, int32_t separation, int32_t wrapWidth,
                     int32_t colour1, int32_t colour2, int32_t colour3, int32_t colour4, float alpha) {
    DrawPlain(x, y, text, separation, wrapWidth, true,
              [&](CFontTX* font, float lx, float ly, const uint32_t* line) {
                  font->DrawLineColour(lx, ly, line, colour1, colour2, colour3, colour4, alpha);
              });
}

void Text_DrawTransformed(float x, float y, const char* text, int32_t separation, int32_t wrapWidth,
                          float xScale, float yScale, float angle) {
    const int32_t colour = static_cast<int32_t>(text_internal::DrawColour() & 0xFFFFFFu);
    const float alpha = text_internal::DrawAlpha();
    DrawRotated(x, y, text, separation, wrapWidth, xScale, yScale, angle,
                [&](CFontTX* font, float lx, float ly, const uint32_t* line, float kx, float ky) {
                    font->DrawLineTransformed(lx, ly, line, kx, ky, angle, colour, alpha);
                });
}

void Text_DrawTransformedColour(float x, float y, const char* text, int32_t separation, int32_t wrapWidth,
                                float xScale, float yScale, float angle, int32_t colour1, int32_t colour2,
                                int32_t colour3, int32_t colour4, float alpha) {
    DrawRotated(x, y, text, separation, wrapWidth, xScale, yScale, angle,
                [&](CFontTX* font, float lx, float ly, const uint32_t* line, float kx, float ky) {
                    font->DrawLineTransformedColour(lx, ly, line, kx, ky, angle, colour1, colour2, colour3,
                                                    colour4, alpha);
                });
}

int32_t Text_GetWidth(const char* text, int32_t wrapWidth, float spacing) {
    TStringList list;
    CFontTX* font = CurrentFontLines(text, wrapWidth, &list);
    if (!font) return 0;
    int32_t widest = 0;
    for (TextLine* line = list.first; line; line = line->next) {
        const int32_t w = font->MeasureLine(line->text, spacing);
        if (w > widest) widest = w;
    }
    return widest;
}

int32_t Text_GetHeight(const char* text, int32_t separation, int32_t wrapWidth) {
    TStringList list;
    CFontTX* font = CurrentFontLines(text, wrapWidth, &list);
    if (!font) return 0;
    if (list.count == 0) return 0;
    const int32_t m = font->GetLineHeight();
    const int32_t s = Separation(font, separation);
    return m + s * (list.count - 1);
}
