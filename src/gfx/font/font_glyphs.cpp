// Glyph records, lookups and measuring.
#include <cmath>
#include <cstring>
#include <new>

#include "gfx/font/font.h"
#include "gfx/font/font_freetype.h"
#include "gfx/font/font_internal.h"
#include "gfx/tpage_entry.h"
#include "gfx/vertex_builder.h"

namespace {
constexpr int32_t kMissingGlyph = 9647; // U+25AF, drawn in place of a character the font lacks
}

int32_t FontGlyph::KerningFor(int32_t previous) const {
    if (previous < 0) return 0;
    const int16_t* pairs = Kerning();
    int32_t lo = 0, hi = kerningCount - 1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const int32_t other = static_cast<uint16_t>(pairs[2 * mid]); // characters are UTF-16 units
        if (other == previous) return pairs[2 * mid + 1];
        if (other < previous)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return 0;
}

FontGlyph* FontGlyph_New(int32_t kerningCount) {
    const size_t words = (sizeof(FontGlyph) + 4 * size_t(kerningCount > 0 ? kerningCount : 0)) / 2;
    auto* glyph = reinterpret_cast<FontGlyph*>(new int16_t[words]());
    glyph->kerningCount = static_cast<int16_t>(kerningCount > 0 ? kerningCount : 0);
    return glyph;
}

void FontGlyph_Free(FontGlyph* glyph) {
    delete[] reinterpret_cast<int16_t*>(glyph);
}

void FontGlyph_AppendUtf8(std::string& out, uint16_t character) {
    const uint32_t c = character;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12 & 0x0F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

uint64_t Font_FrameNumber() {
    return VertexBuilder_Stats().frame;
}

CFontTX::~CFontTX() {
    Clear();
}

void CFontTX::Clear() {
    cache.Reset();
    FreeType_DoneFace(cache.face); // before the file it reads
    cache = GlyphCache{};
    if (ownsGlyphs) {
        for (FontGlyph* g : glyphs) FontGlyph_Free(g);
    }
    glyphs.clear();
    glyphCells.clear();
    if (ownsPageEntry) delete pageEntry;
    pageEntry = nullptr;
    ownsGlyphs = ownsPageEntry = 0;
    fontName.clear();
    fontFile.clear();
    fontFile.shrink_to_fit();
    size = 12.0f;
    ascenderOffset = ascender = 0;
    bold = italic = 0;
    first = 32;
    last = 128;
    valid = 1;
    spriteIndex = -1;
    scaleX = scaleY = 1.0f;
    texture = -1;
    lineHeight = 0;
    sdfSpread = FreeType_Spread();
    sdfEnabled = 0;
    glyphCount = 0;
}

int32_t CFontTX::Find(int32_t character) const {
    int32_t lo = 0, hi = static_cast<int32_t>(glyphs.size()) - 1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const int32_t c = glyphs[size_t(mid)]->character;
        if (c == character) return mid;
        if (c < character)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

FontGlyph* CFontTX::GetGlyph(int32_t character, bool useCache) {
    const int32_t index = Find(character);
    if (index < 0) return character == kMissingGlyph ? nullptr : GetGlyph(kMissingGlyph, useCache);
    FontGlyph* glyph = glyphs[size_t(index)];
    if (useCache && IsFreeType() && glyph->w > 0 && glyph->h > 0) {
        const uint64_t frame = Font_FrameNumber();
        if (glyph->x == -1 && glyph->y == -1) cache.AddGlyph(*this, index, frame, antialias != 0);
        if (GlyphCell* cell = glyphCells[size_t(index)]) cell->lastUsed = frame;
    }
    return glyph;
}

int32_t CFontTX::GetAdvance(int32_t character) {
    const FontGlyph* glyph = GetGlyph(character, false);
    return glyph ? glyph->shift : 0;
}

int32_t CFontTX::GetAdvanceAfter(int32_t previous, int32_t character) {
    const FontGlyph* glyph = GetGlyph(character, false);
    return glyph ? glyph->shift + glyph->KerningFor(previous) : 0;
}

int32_t CFontTX::GetLineHeight() const {
    return static_cast<int32_t>(static_cast<float>(lineHeight) * scaleY);
}

int32_t CFontTX::MeasureLine(const uint32_t* text, float spacing) {
    if (!text || !*text) return 0;
    float width = 0;
    int32_t previous = -1;
    for (const uint32_t* p = text; *p; ++p) {
        const FontGlyph* glyph = GetGlyph(static_cast<int32_t>(*p), false);
        const int32_t step = glyph ? glyph->shift + glyph->KerningFor(previous) : 0;
        width = std::trunc(width + static_cast<float>(step) * scaleX);
        if (p[1]) width = std::trunc(width + spacing);
        previous = static_cast<int32_t>(*p);
    }
    return static_cast<int32_t>(width);
}

intptr_t CFontTX::GetTexture() const {
    return pageEntry ? reinterpret_cast<intptr_t>(pageEntry) : static_cast<intptr_t>(texture);
}

float Font_MeasureRun(CFontTX* font, const uint32_t* text, int32_t count, float spacing) {
    if (!font || !text || !*text || count <= 0) return 0;
    float width = 0;
    int32_t previous = -1;
    for (int32_t i = 0; i < count && text[i]; ++i) {
        const FontGlyph* glyph = font->GetGlyph(static_cast<int32_t>(text[i]), false);
        if (glyph) width += static_cast<float>(glyph->shift + glyph->KerningFor(previous)) * font->scaleX;
        if (text[i + 1]) width += spacing;
        previous = static_cast<int32_t>(text[i]);
    }
    return width;
}
