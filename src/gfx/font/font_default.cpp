// The built-in default font: baked at build time (tools/default_font), made on first use.
#include <cstring>

#include "base/memory_manager.h"
#include "gfx/font/font.h"
#include "gfx/font/font_internal.h"
#include "gfx/font/font_table.h"
#include "gfx/texture_pages.h"
#include "gfx/tpage_entry.h"

extern const int16_t g_DefaultFontGlyphs[96][9];
extern const uint32_t g_DefaultFontPngSize;
extern const uint8_t g_DefaultFontPng[];

namespace {
CFontTX* g_Default = nullptr;
}

CFontTX* Font_GetDefault() {
    if (g_Default) return g_Default;
    auto* font = new CFontTX;
    font->fontName = "DejaVu Sans Mono";
    font->size = 11;
    font->bold = 1;
    font->first = 32;
    font->last = 127;
    font->charset = 1;
    font->antialias = 2;
    // The texture takes the bytes it decodes: give it a copy of the program's.
    auto* png = static_cast<uint8_t*>(MemMgr_AllocNoClear(g_DefaultFontPngSize));
    memcpy(png, g_DefaultFontPng, g_DefaultFontPngSize);
    const int32_t page = TexturePage_CreateFromImage(png, g_DefaultFontPngSize);
    const TexturePage* record = page >= 0 ? TexturePage_Find(page) : nullptr;
    auto* entry = new TPageEntry{};
    if (record) {
        entry->sourceWidth = entry->targetWidth = entry->boundingWidth = static_cast<int16_t>(record->width);
        entry->sourceHeight = entry->targetHeight = entry->boundingHeight =
            static_cast<int16_t>(record->height);
        entry->page = static_cast<int16_t>(page);
    }
    font->pageEntry = entry;
    font->ownsPageEntry = 1;
    font->texture = page; // released with the font
    font->ownsGlyphs = 1;
    for (const int16_t* r : g_DefaultFontGlyphs) {
        FontGlyph* g = FontGlyph_New(0);
        g->character = static_cast<uint16_t>(r[0]);
        g->x = r[1];
        g->y = r[2];
        g->w = r[3];
        g->h = r[4];
        g->shift = r[5];
        g->offset = r[6];
        g->yoffset = 0;
        font->glyphs.push_back(g);
        if (g->h > font->lineHeight) font->lineHeight = g->h;
    }
    font->glyphCount = static_cast<int32_t>(font->glyphs.size());
    g_Default = font;
    return font;
}

void Font_FreeDefault() {
    Font_Destroy(g_Default);
    g_Default = nullptr;
}
