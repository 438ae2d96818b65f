// CFontTX: one font asset, whichever way it was made. FONT-chunk fonts draw their glyphs from a
// rectangle of a texture page (`pageEntry`) and use their glyph records in place in the loaded data
// file; sprite fonts draw each glyph from a frame of their sprite (the glyph's w names the frame);
// FreeType fonts render a glyph into a cell of their own cache page when it is first drawn.
//
// Invariants:
//   - `glyphs` is sorted by character and holds no null record;
//   - glyph records are the data file's (`ownsGlyphs` 0) or the font's own (`ownsGlyphs` 1);
//   - `glyphCells`, present only for FreeType fonts, runs parallel to `glyphs`: the cell holding
//     each glyph's image, or null while the glyph is not cached (its x and y are then -1).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TPageEntry;
struct FT_FaceRec_;
struct GRTexture;
struct RValue;

// One glyph, also the FONT chunk's glyph layout (18 bytes, then the kerning pairs).
struct FontGlyph {
    uint16_t character;   // UTF-16 code unit
    int16_t x, y;         // on the page entry or the cache page; -1, -1: a FreeType glyph not cached
    int16_t w, h;         // image size; a sprite font's w is the frame that draws the character
    int16_t shift;        // pen advance after the glyph
    int16_t offset;       // image left of the pen
    int16_t yoffset;      // image below the line's top
    int16_t kerningCount; // pairs that follow the record
    // {other character, amount} pairs sorted by the other character.
    const int16_t* Kerning() const { return reinterpret_cast<const int16_t*>(this + 1); }
    int16_t* Kerning() { return reinterpret_cast<int16_t*>(this + 1); }
    // The amount for a previous character (binary search), 0 without a pair.
    int32_t KerningFor(int32_t previous) const;
};
static_assert(sizeof(FontGlyph) == 18, "FontGlyph is read in place from the data file");

// A new owned glyph record with room for the pairs (zeroed); freed by FontGlyph_Free.
FontGlyph* FontGlyph_New(int32_t kerningCount);
void FontGlyph_Free(FontGlyph* glyph);
// A glyph character (a UTF-16 code unit) appended to out as UTF-8, one to three bytes.
void FontGlyph_AppendUtf8(std::string& out, uint16_t character);

// Outline, glow, drop shadow and core colour of SDF text (font_enable_effects).
struct FontEffectParams {
    bool enabled = false;
    float thickness = 0;
    uint32_t coreColour = 0xFFFFFFFF;
    float coreAlpha = 1;
    bool glowEnable = false;
    float glowStart = 0, glowEnd = 32;
    uint32_t glowColour = 0xFFFFFFFF;
    float glowAlpha = 1;
    bool outlineEnable = false;
    float outlineDistance = 1;
    uint32_t outlineColour = 0xFFFFFFFF;
    float outlineAlpha = 1;
    bool dropShadowEnable = false;
    float dropShadowSoftness = 0;
    float dropShadowOffsetX = 0, dropShadowOffsetY = 0;
    uint32_t dropShadowColour = 0xFF000000;
    float dropShadowAlpha = 1;
};

// One cell of a glyph cache page.
struct GlyphCell {
    GlyphCell* next = nullptr;
    GlyphCell* prev = nullptr;
    int32_t glyph = -1; // index into the font's glyphs, -1 none
    int32_t x = 0, y = 0;
    uint64_t lastUsed = 0; // frame number of the last draw of its glyph
};

class CFontTX;

// The cells of a FreeType font's cache page, reused round-robin (glyph_cache.cpp).
class GlyphCache {
public:
    GlyphCell* first = nullptr; // the most recently given out
    GlyphCell* last = nullptr;  // the next to give out
    GRTexture* textureObject = nullptr;
    FT_FaceRec_* face = nullptr;
    int32_t texture = -1; // texture page index
    int32_t cellCount = 0;
    int32_t cellWidth = -1, cellHeight = -1; // the largest glyph image met so far
    int32_t width = 0, height = 0;           // of the page
    int32_t marginX = 2, marginY = 2;
    uint8_t sdf = 0;
    int32_t spread = 8;

    // Renders the font's glyph `index` into a cell -> the cell, or null when there is none to give.
    GlyphCell* AddGlyph(CFontTX& font, int32_t index, uint64_t frame, bool antialias);
    // Lays the cells out again for the current cell size; every glyph becomes uncached.
    void Rebuild(CFontTX& font);
    // Frees the cell list.
    void Reset();
};

class CFontTX {
public:
    CFontTX() = default;
    virtual ~CFontTX();
    CFontTX(const CFontTX&) = delete;
    CFontTX& operator=(const CFontTX&) = delete;

    std::string fontName;
    TPageEntry* pageEntry = nullptr;
    std::vector<FontGlyph*> glyphs;
    std::vector<uint8_t> fontFile; // kept while the FreeType face reads it
    GlyphCache cache;
    std::vector<GlyphCell*> glyphCells; // FreeType fonts only
    float size = 12.0f;
    int32_t ascenderOffset = 0;
    int32_t ascender = 0;
    int32_t sdfSpread = 8;
    FontEffectParams effects;
    int32_t charset = 0;
    int32_t antialias = 0;
    int32_t first = 32;
    int32_t last = 128;
    int32_t spriteIndex = -1;
    int32_t lineHeight = 0;
    int32_t texture = -1; // the glyph cache's page
    int32_t glyphCount = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
    float texelOffset = 0.5f;
    uint8_t bold = 0;
    uint8_t italic = 0;
    uint8_t valid = 1;
    uint8_t sdfEnabled = 0;
    uint8_t ownsGlyphs = 0;
    uint8_t ownsPageEntry = 0; // the default font's

    // Back to the defaults: name and owned data freed.
    void Clear();

    // ---- Glyphs and measuring (font_glyphs.cpp) ----
    // The glyph of a character, else the U+25AF glyph, else null; with cache, a FreeType glyph is
    // brought into the cache and its cell stamped with the frame number.
    FontGlyph* GetGlyph(int32_t character, bool cache);
    int32_t GetAdvance(int32_t character);
    int32_t GetAdvanceAfter(int32_t previous, int32_t character);
    int32_t GetLineHeight() const;
    int32_t MeasureLine(const uint32_t* text, float spacing);
    // The page entry as an address, else the texture index.
    intptr_t GetTexture() const;

    bool IsFreeType() const { return !glyphCells.empty(); }
    bool IsSDF() const { return sdfEnabled != 0; }
    bool IsBold() const { return bold != 0; }
    bool IsItalic() const { return italic != 0; }
    float GetSize() const { return size; }
    int32_t GetFirst() const { return first; }
    int32_t GetLast() const { return last; }
    const char* GetFontName() const { return fontName.c_str(); }
    int32_t GetSDFSpread() const { return sdfSpread; }

    // ---- Drawing one line of zero-terminated code points (text/font_draw_line.cpp) ----
    // Colours 24-bit, alpha 0..1, angles in degrees; the colour forms draw a gradient across the
    // line from colour1 (top-left), colour2 (top-right), colour3 (bottom-right), colour4
    // (bottom-left).
    void DrawLine(float x, float y, const uint32_t* text, int32_t colour, float alpha);
    void DrawLineColour(float x, float y, const uint32_t* text, int32_t colour1, int32_t colour2,
                        int32_t colour3, int32_t colour4, float alpha);
    void DrawLineTransformed(float x, float y, const uint32_t* text, float xScale, float yScale, float angle,
                             int32_t colour, float alpha);
    void DrawLineTransformedColour(float x, float y, const uint32_t* text, float xScale, float yScale,
                                   float angle, int32_t colour1, int32_t colour2, int32_t colour3,
                                   int32_t colour4, float alpha);
    void DrawLineSpaced(float x, float y, const uint32_t* text, int32_t colour, float alpha,
                        float charSpacing, float extraPerSpace, const FontEffectParams* params);

    // ---- Sprite fonts (font_sprite.cpp) ----
    // Builds the font from the sprite's frames and the UTF-8 characters; invalid when the sprite
    // does not exist or its first frame has no texture-page entry.
    void InitFromSprite(int32_t sprite, const char* characters, bool proportional, int32_t separation);

    // ---- FreeType fonts (font_freetype.cpp) ----
    // Loads the file and its glyph metrics; clears valid on failure.
    void LoadFreeType();
    // The glyph index of glyphs[index] in the face (0: none).
    uint32_t FaceGlyphIndex(int32_t index) const;

    // ---- SDF and effects (font_sdf.cpp) ----
    void EnableSDF(bool on);
    void SetSDFSpread(int32_t spread);
    // Reads the keys present in the struct (clamped); absent keys keep their values.
    void SetEffectParams(const RValue& params);
    // A new struct with every key -> into out.
    void GetEffectParams(RValue* out) const;

private:
    int32_t Find(int32_t character) const; // index in glyphs, -1
};

// The width of at most count code points (stopping at a 0), in floating point.
float Font_MeasureRun(CFontTX* font, const uint32_t* text, int32_t count, float spacing);
