// What the text files share. Internal to gfx/text.
#pragma once

#include "gfx/font/font.h"
#include "gfx/font/font_sdf.h"
#include "gfx/text/text.h"

namespace text_internal {

inline uint32_t DrawColour() {
    return g_TextHooks.drawColour ? g_TextHooks.drawColour() : 0xFFFFFFu;
}
inline float DrawAlpha() {
    return g_TextHooks.drawAlpha ? g_TextHooks.drawAlpha() : 1.0f;
}

// Runs draw(x offset, y offset) once per pass: the shadow pass (offset by the drop shadow, as
// shadowOffset maps it) when one is needed, then the main pass; SDF set-up around each.
template <class Offset, class Draw>
void Passes(CFontTX* font, const FontEffectParams* params, Offset shadowOffset, Draw draw) {
    const bool sdf = font->IsSDF();
    if (Font_NeedsShadowPass(font, params)) {
        const FontEffectParams& p = params ? *params : font->effects;
        float ox = 0, oy = 0;
        shadowOffset(p.dropShadowOffsetX, p.dropShadowOffsetY, &ox, &oy);
        if (sdf) Font_BeginSDFDraw(font, true, params);
        draw(ox, oy);
        if (sdf) Font_EndSDFDraw();
    }
    if (sdf) Font_BeginSDFDraw(font, false, params);
    draw(0.0f, 0.0f);
    if (sdf) Font_EndSDFDraw();
}

} // namespace text_internal
