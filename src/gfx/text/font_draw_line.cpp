// CFontTX's line drawing: a pen walks the code points of one line and each glyph becomes a quad of
// the vertex batch (six vertices on the font's page), a page-part draw with gradient colours, or a
// sprite frame for sprite fonts.
#include <algorithm>
#include <cmath>

#include "gfx/font/font.h"
#include "gfx/quad_colours.h"
#include "gfx/sprite.h"
#include "gfx/texture_draw.h"
#include "gfx/texture_pages.h"
#include "gfx/tpage_entry.h"

namespace {

constexpr float kRotationThreshold = 0.001f;

enum class Form { Plain, Colour, Transformed, TransformedColour, Spaced };

struct LineDraw {
    Form form;
    float sx, sy;
    float angle; // degrees
    int32_t colour;
    int32_t colours[4];
    float alpha;
    float charSpacing = 0;
    float extraPerSpace = 0;
};

bool IsColour(Form f) {
    return f == Form::Colour || f == Form::TransformedColour;
}

// Each of the three colour bytes as round(a (1 - u) + b u), ties to even.
int32_t Mix(int32_t a, int32_t b, float u) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float ca = float((static_cast<uint32_t>(a) >> shift) & 0xFFu);
        const float cb = float((static_cast<uint32_t>(b) >> shift) & 0xFFu);
        out |= (static_cast<uint32_t>(std::lrintf(ca * (1.0f - u) + cb * u)) & 0xFFu) << shift;
    }
    return static_cast<int32_t>(out);
}

void Walk(CFontTX& font, float x, float y, const uint32_t* text, const LineDraw& d) {
    if (!text || !*text) return;
    const bool sprite = font.spriteIndex >= 0;
    const CSprite* spr = sprite ? Sprite_Get(font.spriteIndex) : nullptr;
    if (sprite && !spr) return;
    // The page the glyphs lie on: the font's entry, else its glyph-cache page.
    const TexturePage* page = nullptr;
    float srcX = 0, srcY = 0;
    if (!sprite) {
        if (font.pageEntry) {
            page = TexturePage_Get(font.pageEntry->page);
            srcX = font.pageEntry->sourceX;
            srcY = font.pageEntry->sourceY;
        } else if (font.texture >= 0) {
            page = TexturePage_Get(font.texture);
        }
        if (!page || !page->texture) return;
    }
    const float radians = d.angle * 3.1415927f / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    const bool rotated = std::fabs(d.angle) >= kRotationThreshold;
    const float t = font.IsSDF() ? float(font.sdfSpread) : 0.0f;
    const float h = font.texelOffset;
    // The pen (X, Y) moves along the line's axis (c, -s); glyph space (u, v) maps to
    // (X + u c + v s, Y - u s + v c).
    float X = x, Y = y;
    if (d.form != Form::Spaced) {
        X -= float(font.ascenderOffset) * d.sy * s;
        Y -= float(font.ascenderOffset) * d.sy * c;
    }
    auto advance = [&](float step) {
        X += step * c;
        Y -= step * s;
    };
    uint32_t plain[4]; // copied out: the quad colours' record is shared with the next call
    if (!IsColour(d.form)) std::copy_n(GR_GetQuadColours(d.colour, d.alpha), 4, plain);
    const float lineWidth = IsColour(d.form) ? float(font.MeasureLine(text, 0)) : 0.0f;
    float p = 0; // the gradient's position: shifts of the glyphs drawn so far
    const bool forget = d.form == Form::Plain || d.form == Form::Spaced;
    const FontGlyph* previous = nullptr;
    for (const uint32_t* ch = text; *ch; ++ch) {
        const int32_t code = static_cast<int32_t>(*ch);
        const FontGlyph* g = font.GetGlyph(code, true);
        if (!g) {
            if (d.form == Form::Spaced) advance(d.charSpacing);
            if (forget) previous = nullptr;
            continue;
        }
        if (previous && g->kerningCount > 0) advance(float(g->KerningFor(previous->character)) * d.sx);
        const float shift = float(g->shift) * font.scaleX;
        // The gradient runs across the line; a line of zero width gets colour1 and colour4 only.
        const float u0 = lineWidth != 0.0f ? p / lineWidth : 0.0f;
        const float u1 = lineWidth != 0.0f ? (p + shift) / lineWidth : 0.0f;
        int32_t corner[4] = {};
        if (IsColour(d.form)) {
            corner[0] = Mix(d.colours[0], d.colours[1], u0);
            corner[1] = Mix(d.colours[0], d.colours[1], u1);
            corner[2] = Mix(d.colours[3], d.colours[2], u1);
            corner[3] = Mix(d.colours[3], d.colours[2], u0);
        }
        if (sprite) {
            if (code != 32) {
                const float ox = float(g->offset) * d.sx, oy = float(g->yoffset) * d.sy;
                float px = X + ox * c + oy * s, py = Y - ox * s + oy * c;
                const float xo = float(spr->xOrigin) * d.sx, yo = float(spr->yOrigin) * d.sy;
                const float frame = float(g->w);
                if (IsColour(d.form)) {
                    // The whole frame as a part whose top-left is the point less the origin.
                    spr->DrawGeneral(frame, 0, 0, float(spr->width), float(spr->height),
                                     px - (xo * c + yo * s), py - (-xo * s + yo * c), d.sx, d.sy,
                                     rotated ? d.angle : 0.0f, corner[0], corner[1], corner[2], corner[3],
                                     d.alpha);
                } else {
                    if (d.form == Form::Spaced) {
                        px += xo;
                        py += yo;
                    }
                    spr->Draw(frame, px, py, d.sx, d.sy, rotated ? d.angle : 0.0f, d.colour, d.alpha);
                }
            }
        } else if (int32_t(g->w) * int32_t(g->h) > 0) {
            const float gx = (float(g->offset) - t - 1.0f) * d.sx;
            const float gy = (float(g->yoffset) - t - 1.0f) * d.sy;
            if (IsColour(d.form)) {
                const float qx = X + gx * c + gy * s, qy = Y - gx * s + gy * c;
                const float left = float(g->x) - 1.0f, top = float(g->y) - 1.0f;
                const float w = float(g->w) + 2.0f, hh = float(g->h) + 2.0f;
                const float a = d.form == Form::TransformedColour ? radians : 0.0f;
                if (font.pageEntry)
                    GR_Texture_DrawEntryGeneral(font.pageEntry, left, top, w, hh, qx, qy, d.sx, d.sy, a,
                                                corner[0], corner[1], corner[2], corner[3], d.alpha);
                else
                    GR_Texture_DrawGeneral(font.texture, left, top, w, hh, qx, qy, d.sx, d.sy, a, corner[0],
                                           corner[1], corner[2], corner[3], d.alpha);
            } else {
                const float gw = (float(g->w) + 2.0f) * d.sx, gh = (float(g->h) + 2.0f) * d.sy;
                float corners[8];
                if (rotated) {
                    const float u[4] = {gx, gx + gw, gx + gw, gx};
                    const float v[4] = {gy, gy, gy + gh, gy + gh};
                    for (int k = 0; k < 4; ++k) {
                        const float widen = k < 2 ? -h : h;
                        corners[2 * k] = X + u[k] * c + v[k] * s + widen;
                        corners[2 * k + 1] = Y - u[k] * s + v[k] * c + widen;
                    }
                } else {
                    const float l = X + gx - h, r = X + gx + gw + h, tp = Y + gy - h, b = Y + gy + gh + h;
                    const float flat[8] = {l, tp, r, tp, r, b, l, b};
                    for (int k = 0; k < 8; ++k) corners[k] = flat[k];
                }
                const float uv[4] = {(srcX + float(g->x) - 1.0f - h) * page->texelWidth,
                                     (srcY + float(g->y) - 1.0f - h) * page->texelHeight,
                                     (srcX + float(g->x + g->w) + 1.0f + h) * page->texelWidth,
                                     (srcY + float(g->y + g->h) + 1.0f + h) * page->texelHeight};
                GR_Texture_EmitQuad(page->texture, corners, uv, plain);
            }
        }
        advance(float(g->shift) * d.sx);
        p += shift;
        if (d.form == Form::Spaced) {
            advance(d.charSpacing);
            if (code == 32 && !sprite) advance(d.extraPerSpace);
        }
        previous = g;
    }
}

} // namespace

void CFontTX::DrawLine(float x, float y, const uint32_t* text, int32_t colour, float alpha) {
    LineDraw d{Form::Plain, scaleX, scaleY, 0.0f, colour, {}, alpha};
    Walk(*this, x, y, text, d);
}

void CFontTX::DrawLineColour(float x, float y, const uint32_t* text, int32_t colour1, int32_t colour2,
                             int32_t colour3, int32_t colour4, float alpha) {
    LineDraw d{Form::Colour, scaleX, scaleY, 0.0f, 0, {colour1, colour2, colour3, colour4}, alpha};
    Walk(*this, x, y, text, d);
}

void CFontTX::DrawLineTransformed(float x, float y, const uint32_t* text, float xScale, float yScale,
                                  float angle, int32_t colour, float alpha) {
    LineDraw d{Form::Transformed, xScale, yScale, angle, colour, {}, alpha};
    Walk(*this, x, y, text, d);
}

void CFontTX::DrawLineTransformedColour(float x, float y, const uint32_t* text, float xScale, float yScale,
                                        float angle, int32_t colour1, int32_t colour2, int32_t colour3,
                                        int32_t colour4, float alpha) {
    LineDraw d{
        Form::TransformedColour, xScale, yScale, angle, 0, {colour1, colour2, colour3, colour4}, alpha};
    Walk(*this, x, y, text, d);
}

void CFontTX::DrawLineSpaced(float x, float y, const uint32_t* text, int32_t colour, float alpha,
                             float charSpacing, float extraPerSpace, const FontEffectParams*) {
    LineDraw d{Form::Spaced, scaleX, scaleY, 0.0f, colour, {}, alpha, charSpacing, extraPerSpace};
    Walk(*this, x, y, text, d);
}
