// Sprite fonts: each glyph is a frame of the sprite, named by the glyph's w.
#include <algorithm>
#include <cmath>

#include "gfx/font/font.h"
#include "gfx/font/font_internal.h"
#include "gfx/sprite.h"
#include "gfx/tpage_entry.h"

namespace {

// UTF-8 to 16-bit characters; a malformed byte stands for itself, characters beyond the 16 bits
// keep their low 16.
std::vector<uint16_t> Decode(const char* text) {
    std::vector<uint16_t> out;
    const auto* p = reinterpret_cast<const uint8_t*>(text ? text : "");
    while (*p) {
        uint32_t c = *p++;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra) c &= 0x3Fu >> extra;
        for (; extra > 0 && (*p & 0xC0) == 0x80; --extra) c = c << 6 | (*p++ & 0x3F);
        out.push_back(static_cast<uint16_t>(c));
    }
    return out;
}

} // namespace

std::string FontSpriteCharacters(int32_t sprite, int32_t first) {
    std::string out;
    const CSprite* s = Sprite_Get(sprite);
    const int32_t frames = s ? s->frameCount : 0;
    for (int32_t i = 0; i < frames; ++i) FontGlyph_AppendUtf8(out, static_cast<uint16_t>(first + i));
    return out;
}

void CFontTX::InitFromSprite(int32_t sprite, const char* characters, bool proportional, int32_t separation) {
    Clear();
    const CSprite* s = Sprite_Get(sprite);
    if (!s || s->frames.empty() || !s->frames[0]) {
        valid = 0;
        return;
    }
    fontName = s->name ? s->name : "";
    spriteIndex = sprite;
    std::vector<uint16_t> chars = Decode(characters);
    int32_t n = std::min(s->frameCount, static_cast<int32_t>(chars.size()));
    chars.resize(size_t(n));
    const bool addSpace = std::find(chars.begin(), chars.end(), uint16_t(' ')) == chars.end();
    if (addSpace) {
        chars.push_back(' ');
        ++n;
    }
    ownsGlyphs = 1;
    glyphs.reserve(size_t(n));
    int32_t widest = 0;
    for (int32_t j = 0; j < n; ++j) {
        float left = 0, right = static_cast<float>(s->width);
        const TPageEntry* e =
            j < s->frameCount && size_t(j) < s->frames.size() ? s->frames[size_t(j)] : nullptr;
        if (proportional && e) {
            left = e->targetX;
            right = static_cast<float>(e->targetX + e->targetWidth);
        }
        FontGlyph* g = FontGlyph_New(0);
        g->character = chars[size_t(j)];
        g->w = static_cast<int16_t>(j);
        g->h = static_cast<int16_t>(s->height);
        g->shift = static_cast<int16_t>(std::trunc(right - left + static_cast<float>(separation)));
        g->offset = static_cast<int16_t>(std::trunc(-left));
        glyphs.push_back(g);
        lineHeight = std::max(lineHeight, static_cast<int32_t>(g->h));
        if (g->character != ' ') widest = std::max(widest, static_cast<int32_t>(g->shift));
    }
    if (addSpace) glyphs.back()->shift = static_cast<int16_t>(widest);
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const FontGlyph* a, const FontGlyph* b) { return a->character < b->character; });
    glyphCount = n;
    first = glyphs.empty() ? 0 : glyphs.front()->character;
    last = first + n;
}
