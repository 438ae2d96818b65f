// Fonts of written data files (both record layouts, empty slots, glyphs left out, damaged records),
// glyph lookups and measuring, sprite fonts, the font table's slots and the built-in default font.
#include <functional>
#include <string>

#include "game_fixture.h"
#include "gfx/font/font.h"
#include "gfx/font/font_table.h"
#include "sprite_fixture.h"

namespace draw_test {
namespace {

datafile::FontGlyphDef Glyph(uint16_t c, int16_t w, int16_t h, int16_t shift,
                             std::vector<std::pair<int16_t, int16_t>> kerning = {}) {
    datafile::FontGlyphDef g;
    g.character = c;
    g.w = w;
    g.h = h;
    g.shift = shift;
    g.kerning = std::move(kerning);
    return g;
}

std::vector<uint32_t> Text(const char* s) {
    std::vector<uint32_t> out(s, s + strlen(s));
    out.push_back(0);
    return out;
}

class FontTest : public GameDrawTest {
protected:
    void TearDown() override {
        Font_Shutdown();
        GameDrawTest::TearDown();
    }
    // A game with a 128 x 32 page and four 32 x 32 entries on it; frames 1 and 2 trimmed.
    static datafile::DataFileWriter Game(uint8_t version = 17) {
        datafile::DataFileWriter w = NewGame();
        w.Gen8().version = version;
        w.AddPageEntry({0, 0, 32, 32, 0, 0, 32, 32, 32, 32, 0});
        w.AddPageEntry({32, 0, 10, 32, 4, 0, 10, 32, 32, 32, 0});
        w.AddPageEntry({64, 0, 20, 32, 2, 0, 20, 32, 32, 32, 0});
        w.AddPageEntry({96, 0, 32, 32, 0, 0, 32, 32, 32, 32, 0});
        return w;
    }
    // The file offset of font record i in written bytes.
    static uint32_t RecordAt(const std::vector<uint8_t>& bytes, uint32_t i) {
        return Word(bytes, ChunkData(bytes, "FONT") + 4 + 4 * i);
    }
};

TEST_F(FontTest, RecordsOfBothLayoutsFillTheTable) {
    for (uint8_t version : {17, 16}) {
        SCOPED_TRACE(version);
        datafile::DataFileWriter w = Game(version);
        datafile::FontDef& a = w.AddFont("fnt_a");
        a.typeface = "Body";
        a.size = version >= 17 ? -14.0f : 14.0f; // a negative size reads as positive
        a.bold = true;
        a.first = 32;
        a.charset = 1;
        a.antialiasByte = 3; // range bytes 32, 0, 1, 3
        a.last = 90;
        a.pageEntry = 0;
        a.scaleX = 2;
        a.ascenderOffset = 3;
        a.ascender = 11;
        a.sdfSpread = 6;
        a.glyphs = {Glyph('A', 5, 9, 6), Glyph('B', 5, 5, 6)};
        a.glyphs.insert(a.glyphs.begin() + 1, Glyph('x', 1, 30, 1));
        a.glyphs[1].missing = true; // offset 0: left out, its height ignored
        w.AddFontGap();
        datafile::FontDef& c = w.AddFont("fnt_c");
        c.lineHeight = 20; // kept in version 17 whatever the glyphs
        c.glyphs = {Glyph('A', 5, 9, 6)};
        ASSERT_TRUE(Load(w.Build())) << DataFile_LastError();

        ASSERT_EQ(Font_Count(), 3);
        EXPECT_EQ(Font_GetLoadedCount(), 3);
        EXPECT_FALSE(Font_Exists(1));
        EXPECT_STREQ(Font_GetName(1), "<undefined>");
        EXPECT_EQ(Font_Find("fnt_c"), 2);
        std::vector<int32_t> ids;
        Font_GetAllIds(&ids);
        EXPECT_EQ(ids, (std::vector<int32_t>{0, 2}));

        CFontTX* f = Font_Get(0);
        EXPECT_STREQ(f->GetFontName(), "Body");
        EXPECT_EQ(f->GetSize(), 14.0f);
        EXPECT_TRUE(f->IsBold());
        EXPECT_FALSE(f->IsItalic());
        EXPECT_EQ(f->GetFirst(), 32);
        EXPECT_EQ(f->charset, 1);
        EXPECT_EQ(f->antialias, 2);
        EXPECT_EQ(f->GetLast(), 90);
        EXPECT_EQ(f->scaleX, 2.0f);
        EXPECT_EQ(f->glyphCount, 2);
        EXPECT_EQ(f->lineHeight, 9);
        EXPECT_EQ(f->GetLineHeight(), 9);
        EXPECT_EQ(f->GetTexture(), reinterpret_cast<intptr_t>(f->pageEntry));
        EXPECT_EQ(f->GetGlyph('x', false), nullptr);
        if (version >= 17) {
            EXPECT_EQ(f->ascenderOffset, 3);
            EXPECT_EQ(f->ascender, 11);
            EXPECT_TRUE(f->IsSDF());
            EXPECT_EQ(f->GetSDFSpread(), 6);
            EXPECT_EQ(Font_Get(2)->lineHeight, 20);
        } else {
            EXPECT_EQ(f->ascenderOffset, 0);
            EXPECT_FALSE(f->IsSDF());
            EXPECT_EQ(Font_Get(2)->lineHeight, 9); // always the tallest glyph
        }
    }
}

TEST_F(FontTest, DamagedRecordsFailTheLoadNamingTheFont) {
    struct Case {
        const char* what;
        std::function<void(datafile::FontDef&)> def;
        std::function<void(std::vector<uint8_t>&, uint32_t record)> damage;
        const char* reason;
    };
    const Case cases[] = {
        {"record outside the file", nullptr,
         [](std::vector<uint8_t>& b, uint32_t) {
             SetWord(b, ChunkData(b, "FONT") + 4, uint32_t(b.size() - 8));
         },
         "lies outside the file"},
        {"glyph count past the file", nullptr,
         [](std::vector<uint8_t>& b, uint32_t r) { SetWord(b, r + 56, 0x40000000u); },
         "glyph list runs past"},
        {"glyph offset outside the file", nullptr,
         [](std::vector<uint8_t>& b, uint32_t r) { SetWord(b, r + 60, uint32_t(b.size()) - 4); },
         "a glyph lies outside the file"},
        {"negative kerning count", [](datafile::FontDef& f) { f.glyphs[0].kerningCount = -1; }, nullptr,
         "kerning pairs run past"},
        {"kerning past the file", [](datafile::FontDef& f) { f.glyphs[0].kerningCount = 0x7FFF; }, nullptr,
         "kerning pairs run past"},
        {"texture-page entry off its alignment", nullptr,
         [](std::vector<uint8_t>& b, uint32_t r) { SetWord(b, r + 28, Word(b, r + 28) + 1); },
         "texture-page entry lies outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        datafile::DataFileWriter w = Game();
        datafile::FontDef& f = w.AddFont("fnt_bad");
        f.pageEntry = 0;
        f.glyphs = {Glyph('A', 5, 9, 6, {{'B', 1}})};
        if (c.def) c.def(f);
        std::vector<uint8_t> bytes = w.Build();
        if (c.damage) c.damage(bytes, RecordAt(bytes, 0));
        EXPECT_FALSE(Load(bytes));
        EXPECT_NE(std::string(DataFile_LastError()).find(c.reason), std::string::npos)
            << DataFile_LastError();
        RestartLoader();
    }
}

TEST_F(FontTest, GlyphsAdvancesKerningAndMeasures) {
    datafile::DataFileWriter w = Game();
    datafile::FontDef& f = w.AddFont("fnt_k");
    f.scaleX = 1;
    f.glyphs = {Glyph('A', 5, 9, 7), Glyph('B', 5, 9, 5, {{'A', 2}, {'C', -1}}), Glyph(9647, 4, 9, 4)};
    datafile::FontDef& bare = w.AddFont("fnt_bare");
    bare.glyphs = {Glyph('A', 5, 9, 7)};
    ASSERT_TRUE(Load(w.Build())) << DataFile_LastError();
    CFontTX* font = Font_Get(0);

    EXPECT_EQ(font->GetAdvance('A'), 7);
    EXPECT_EQ(font->GetAdvanceAfter('A', 'B'), 7);
    EXPECT_EQ(font->GetAdvanceAfter('C', 'B'), 4);
    EXPECT_EQ(font->GetAdvanceAfter('Q', 'B'), 5);
    // A missing character draws and measures as U+25AF; without it, it takes no room.
    EXPECT_EQ(font->GetGlyph('Z', false)->character, 9647);
    EXPECT_EQ(Font_Get(1)->GetGlyph('Z', false), nullptr);
    EXPECT_EQ(Font_Get(1)->MeasureLine(Text("AZA").data(), 0), 14);

    EXPECT_EQ(font->MeasureLine(Text("").data(), 3), 0);
    EXPECT_EQ(font->MeasureLine(Text("AB").data(), 0), 14);
    EXPECT_EQ(font->MeasureLine(Text("AB").data(), 1.5f), 15); // trunc(7 + 1.5) + 7
    EXPECT_EQ(font->MeasureLine(Text("AZ").data(), 0), 11);
    font->scaleX = 1.5f;
    EXPECT_EQ(font->MeasureLine(Text("AB").data(), 0), 20); // trunc(10.5) + trunc(10 + 10.5)
    EXPECT_FLOAT_EQ(Font_MeasureRun(font, Text("AB").data(), 2, 0), 21.0f);
    // The spacing follows a character when the text goes on, even past the count.
    EXPECT_FLOAT_EQ(Font_MeasureRun(font, Text("AB").data(), 1, 0.5f), 11.0f);
    EXPECT_FLOAT_EQ(Font_MeasureRun(font, Text("AB").data(), 0, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(Font_MeasureRun(nullptr, Text("AB").data(), 2, 0), 0.0f);
}

TEST_F(FontTest, SpriteFontsTakeTheirGlyphsFromFrames) {
    datafile::DataFileWriter w = Game();
    datafile::SpriteDef& s = w.AddSprite("spr_letters");
    s.width = s.height = 32;
    s.frames = {0, 1, 2, 3, 0};
    w.AddSprite("spr_empty").frames = {};
    ASSERT_TRUE(Load(w.Build())) << DataFile_LastError();

    const int32_t plain = Font_AddSpriteExt(0, "ABC", false, 2);
    ASSERT_EQ(plain, 0);
    CFontTX* f = Font_Get(plain);
    EXPECT_STREQ(Font_GetName(plain), "__newfont0");
    EXPECT_STREQ(f->GetFontName(), "spr_letters");
    ASSERT_EQ(f->glyphCount, 4);
    EXPECT_EQ(f->GetGlyph(' ', false)->shift, 34); // as wide as the widest
    EXPECT_EQ(f->GetGlyph('C', false)->w, 2);      // the frame that draws it
    EXPECT_EQ(f->GetFirst(), ' ');
    EXPECT_EQ(f->GetLast(), ' ' + 4);
    EXPECT_EQ(f->lineHeight, 32);

    // Proportional glyphs take the frames' trimmed boxes; the added space the widest of them.
    CFontTX* p = Font_Get(Font_AddSpriteExt(0, "ABC", true, 0));
    EXPECT_EQ(p->GetAdvance('A'), 32);
    EXPECT_EQ(p->GetAdvance('B'), 10);
    EXPECT_EQ(p->GetGlyph('B', false)->offset, -4);
    EXPECT_EQ(p->GetAdvance('C'), 20);
    EXPECT_EQ(p->GetAdvance(' '), 32);

    // More characters than frames: only as many as there are frames (and the space).
    CFontTX* longer = Font_Get(Font_AddSpriteExt(0, "abcdefgh", false, 0));
    EXPECT_EQ(longer->glyphCount, 6);
    EXPECT_NE(longer->GetGlyph('e', false), nullptr);
    EXPECT_EQ(longer->GetGlyph('f', false), nullptr);
    // A string holding a space gets none added; first + n characters from Font_AddSprite.
    EXPECT_EQ(Font_Get(Font_AddSpriteExt(0, "A B", false, 0))->glyphCount, 3);
    CFontTX* run = Font_Get(Font_AddSprite(0, 'a', false, 0));
    EXPECT_EQ(run->glyphCount, 6);
    EXPECT_EQ(run->GetGlyph('e', false)->w, 4);
    // Characters of two and three UTF-8 bytes keep their codes.
    CFontTX* wide = Font_Get(Font_AddSprite(0, 0x7FE, false, 0));
    ASSERT_NE(wide->GetGlyph(0x801, false), nullptr);
    EXPECT_EQ(wide->GetGlyph(0x801, false)->w, 3);

    // A sprite without frames, or none at all, makes no font and no slot.
    const int32_t count = Font_Count();
    EXPECT_EQ(Font_AddSpriteExt(1, "A", false, 0), -1);
    EXPECT_EQ(Font_AddSprite(99, 'A', false, 0), -1);
    EXPECT_EQ(Font_Count(), count);
}

TEST_F(FontTest, SlotsAreNeverReusedAndLoadedFontsComeBack) {
    datafile::DataFileWriter w = Game();
    w.AddSprite("spr_letters").frames = {0, 1};
    w.AddFont("fnt_file").glyphs = {Glyph('A', 5, 9, 6)};
    ASSERT_TRUE(Load(w.Build())) << DataFile_LastError();
    CFontTX* fromFile = Font_Get(0);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Font_AddSprite(0, 'a', false, 0), i + 1);

    ASSERT_TRUE(Font_Delete(3));
    EXPECT_FALSE(Font_Delete(3));
    EXPECT_STREQ(Font_GetName(3), "<undefined>");
    EXPECT_EQ(Font_AddSprite(0, 'a', false, 0), 4) << "the count, not the freed slot";

    // A replacement keeps the slot's name; an invalid one leaves the slot as it was.
    EXPECT_TRUE(Font_ReplaceSpriteExt(0, 0, "XY", false, 0));
    EXPECT_STREQ(Font_GetName(0), "fnt_file");
    EXPECT_EQ(Font_Get(0)->spriteIndex, 0);
    CFontTX* replaced = Font_Get(0);
    EXPECT_FALSE(Font_ReplaceSprite(0, 42, 'a', false, 0));
    EXPECT_FALSE(Font_ReplaceSprite(9, 0, 'a', false, 0));
    EXPECT_EQ(Font_Get(0), replaced);

    // The FONT chunk's font comes back, even after its slot was deleted; run-time slots do not.
    Font_RestoreLoaded(0);
    EXPECT_EQ(Font_Get(0), fromFile);
    ASSERT_TRUE(Font_Delete(0));
    Font_RestoreLoaded(0);
    EXPECT_EQ(Font_Get(0), fromFile);
    EXPECT_STREQ(Font_GetName(0), "fnt_file");
    EXPECT_EQ(Font_Get(0)->GetAdvance('A'), 6);
    Font_RestoreLoaded(2);
    EXPECT_EQ(Font_Get(2)->spriteIndex, 0);
}

TEST_F(FontTest, TheDefaultFontIsBuiltIn) {
    CFontTX* font = Font_GetDefault();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(Font_GetDefault(), font) << "made once";
    EXPECT_EQ(font->glyphCount, 96);
    EXPECT_EQ(font->GetLineHeight(), 21);
    EXPECT_TRUE(font->IsBold());
    EXPECT_EQ(font->GetSize(), 11.0f);
    for (int c = 32; c < 128; ++c) EXPECT_EQ(font->GetAdvance(c), 9) << c;
    EXPECT_EQ(font->GetGlyph(' ', false)->w, 0);
    const FontGlyph* m = font->GetGlyph('M', false);
    EXPECT_EQ(m->h, 21);
    EXPECT_GT(m->w, 4);
    ASSERT_NE(font->pageEntry, nullptr);
    const TexturePage* page = TexturePage_Find(font->pageEntry->page);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(font->pageEntry->sourceWidth, page->width);
    EXPECT_EQ(Font_Count(), 0) << "not in the table";
}

} // namespace
} // namespace draw_test
