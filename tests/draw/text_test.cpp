// Text: line breaking and paragraph layout as tables of cases, the glyph quads of the draw_text
// family in the batch (alignment, kerning gaps, rotation threshold, gradients), the text and font
// built-ins with their texts, and the default font drawn by OpenGL and read back.
#include <string>

#include "draw/text_functions.h"
#include "game_fixture.h"
#include "gfx/font/font.h"
#include "gfx/font/font_table.h"
#include "gfx/text/text.h"
#include "runtime/array.h"
#include "runtime/object_base.h"
#include "runtime/script_exception.h"
#include "runtime/value.h"
#include "sprite_fixture.h"

namespace draw_test {
namespace {

datafile::FontGlyphDef Glyph(uint16_t c, int16_t w, int16_t h, int16_t shift) {
    datafile::FontGlyphDef g;
    g.character = c;
    g.x = 8;
    g.y = 4;
    g.w = w;
    g.h = h;
    g.shift = shift;
    return g;
}

std::vector<std::string> Lines(const TStringList& list) {
    std::vector<std::string> out;
    for (const TextLine* line = list.first; line; line = line->next) {
        std::string s;
        for (const uint32_t* p = line->text; *p; ++p) s += static_cast<char>(*p);
        out.push_back(s);
    }
    return out;
}

struct Colour {
    uint32_t colour = 0xFFFFFF;
    float alpha = 1;
};
Colour g_Colour;

// Every glyph 4 pixels wide (images 3 x 8), line height 9, on a 32 x 32 entry of a 128 x 32 page;
// 'z' has no advance.
class TextTest : public GameDrawTest {
protected:
    void SetUp() override {
        StartGame(Backend());
        if (IsSkipped()) return;
        g_Colour = Colour{};
        g_TextHooks.drawColour = [] { return g_Colour.colour; };
        g_TextHooks.drawAlpha = [] { return g_Colour.alpha; };
        datafile::DataFileWriter w = NewGame();
        w.Gen8().version = 17;
        w.AddPageEntry({0, 0, 32, 32, 0, 0, 32, 32, 32, 32, 0});
        datafile::FontDef& f = w.AddFont("fnt_4");
        f.pageEntry = 0;
        f.lineHeight = 9;
        f.glyphs.push_back(Glyph(' ', 0, 0, 4));
        for (char c : std::string("24HMabcdefghi")) f.glyphs.push_back(Glyph(uint16_t(c), 3, 8, 4));
        f.glyphs.push_back(Glyph('z', 3, 8, 0));
        datafile::SpriteDef& letters = w.AddSprite("spr_letters");
        letters.width = letters.height = 32;
        letters.xOrigin = 16;
        letters.yOrigin = 8;
        letters.frames = {0, 0};
        ASSERT_TRUE(Load(w.Build())) << DataFile_LastError();
        Font_SetCurrent(0);
    }
    void TearDown() override {
        Text_ResetState();
        g_TextHooks = TextHooks();
        Font_Shutdown();
        GameDrawTest::TearDown();
    }
    virtual const char* Backend() const { return "null"; }

    static float MinY(const std::function<void()>& draw) {
        const std::vector<Drawn> drawn = Capture(draw);
        EXPECT_FALSE(drawn.empty());
        return drawn.empty() ? 0.0f : drawn[0].MinY();
    }
    static std::string ErrorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const RuntimeErrorException& e) {
            return e.message();
        }
        return "<no error>";
    }
};

// Arguments for calling a built-in's handler.
struct Args {
    std::vector<RValue> values;
    Args& Real(double v) {
        RValue r;
        RValue_InitReal(&r, v);
        values.push_back(r);
        return *this;
    }
    Args& Str(const char* s) {
        RValue r;
        RValue_InitUndefined(&r);
        RValue_SetString(&r, s);
        values.push_back(r);
        return *this;
    }
    ~Args() {
        for (RValue& v : values) RValue_Release(&v);
    }
    RValue Call(BuiltinFunction f) {
        RValue result;
        RValue_InitUndefined(&result);
        f(result, nullptr, nullptr, int32_t(values.size()), values.data());
        return result;
    }
};

TEST_F(TextTest, LinesBreakAtNewlinesAndWrapAtWhitespace) {
    struct Case {
        const char* text;
        int32_t wrap;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a\r\nb", -1, {"a", "b"}},
        {"a\n\rb", -1, {"a", "b"}},
        {"a\n\nb", -1, {"a", "", "b"}},
        {"a\n", -1, {"a"}},
        {"a\n\r\nb", -1, {"a", "", "b"}}, // pairs do not overlap
        {"a\r\rb", -1, {"a", "", "b"}},
        {"", -1, {}},
        {"a b c", 5, {"a", "b", "c"}},
        {"ab cd", 12, {"ab", "cd"}},         // the cut inside "cd" moves back to the space
        {"abcdef gh", 12, {"abcdef", "gh"}}, // a word wider than the width stays whole
        {"ab   ", 8, {"ab", ""}},            // trailing spaces start a line that trims to nothing
        {"ab\ncd", 100, {"ab", "cd"}},
        {"a\xE2\x80\x87"
         "b c",
         13,
         {"a\x07"
          "b",
          "c"}}, // U+2007 keeps its neighbours together
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TStringList list;
        Text_SplitLines(c.text, c.wrap, &list);
        EXPECT_EQ(Lines(list), c.lines);
        EXPECT_EQ(list.count, int32_t(c.lines.size()));
    }
}

TEST_F(TextTest, AWidthBelowAnyCharacterPrintsOnceAndDrawsNothing) {
    const std::vector<Drawn> drawn = Capture([] { Text_Draw(0, 0, "ab ab", -1, 2); });
    EXPECT_TRUE(drawn.empty());
    const std::string text = "string \"ab ab\" with width 2 - unable to fit\ncallstack - \n";
    EXPECT_EQ(Console().find(text), Console().rfind(text));
    EXPECT_NE(Console().find(text), std::string::npos) << Console();
}

TEST_F(TextTest, AGlyphIsOneQuadGrownByATexelAndTheTexelOffset) {
    g_Colour = {0x123456, 0.5f};
    const std::vector<Drawn> drawn = Capture([] { Text_Draw(10, 20, "a", -1, -1); });
    ASSERT_EQ(drawn.size(), 1u);
    const std::vector<DrawnVertex>& v = drawn[0].vertices;
    ASSERT_EQ(v.size(), 6u);
    // x from offset - 1 - 0.5 to offset - 1 + w + 2 + 0.5 around the pen; the same in texels.
    EXPECT_FLOAT_EQ(v[0].x, 8.5f);
    EXPECT_FLOAT_EQ(v[0].y, 18.5f);
    EXPECT_FLOAT_EQ(v[2].x, 14.5f);
    EXPECT_FLOAT_EQ(v[2].y, 29.5f);
    EXPECT_FLOAT_EQ(v[0].u, 6.5f / 128);
    EXPECT_FLOAT_EQ(v[0].v, 2.5f / 32);
    EXPECT_FLOAT_EQ(v[2].u, 12.5f / 128);
    EXPECT_FLOAT_EQ(v[2].v, 13.5f / 32);
    EXPECT_EQ(v[0].colour, 0x7F123456u); // trunc(0.5 x 255)
    EXPECT_EQ(v[5].x, v[0].x);
    EXPECT_EQ(v[3].y, v[2].y);
}

TEST_F(TextTest, VerticalAlignmentMovesLinesUpInIntegers) {
    const char* three = "a\na\na";
    const float top = MinY([&] { Text_Draw(0, 100, three, -1, -1); });
    const float topColour = MinY([&] { Text_DrawColour(0, 100, three, -1, -1, 0, 0, 0, 0, 1); });
    Text_SetValign(1);
    // m = 9: m / 2 + s (n - 1) / 2 and (s n) / 2.
    EXPECT_FLOAT_EQ(top - MinY([&] { Text_Draw(0, 100, three, -1, -1); }), 4 + 9);
    EXPECT_FLOAT_EQ(top - MinY([&] { Text_Draw(0, 100, three, 10, -1); }), 4 + 10);
    EXPECT_FLOAT_EQ(topColour - MinY([&] { Text_DrawColour(0, 100, three, 10, -1, 0, 0, 0, 0, 1); }), 15);
    EXPECT_FLOAT_EQ(topColour - MinY([&] { Text_DrawColour(0, 100, three, -1, -1, 0, 0, 0, 0, 1); }), 13);
    Text_SetValign(2);
    EXPECT_FLOAT_EQ(top - MinY([&] { Text_Draw(0, 100, three, 10, -1); }), 9 + 20);
    Text_SetValign(7);
    EXPECT_EQ(Text_GetValign(), 0);
}

TEST_F(TextTest, HorizontalAlignmentMissingGlyphsAndTheRotationThreshold) {
    // A character missing from the font and from U+25AF takes no room.
    auto quads = Capture([] {
        Text_Draw(0, 0,
                  "a\xC3\xA9"
                  "b",
                  -1, -1);
    });
    ASSERT_EQ(quads.size(), 1u);
    ASSERT_EQ(quads[0].vertices.size(), 12u);
    EXPECT_FLOAT_EQ(quads[0].vertices[6].x - quads[0].vertices[0].x, 4);
    EXPECT_EQ(Text_GetWidth("a\xC3\xA9"
                            "b",
                            -1, 0),
              8);

    Text_SetHalign(1);
    EXPECT_FLOAT_EQ(Capture([] { Text_Draw(20, 0, "abc", -1, -1); })[0].MinX(), 20 - 6 - 1.5f);
    Text_SetHalign(2);
    EXPECT_FLOAT_EQ(Capture([] { Text_Draw(20, 0, "abc", -1, -1); })[0].MinX(), 20 - 12 - 1.5f);
    Text_SetHalign(0);

    const std::vector<DrawnVertex> flat =
        Capture([] { Text_DrawTransformed(5, 5, "a", -1, -1, 2, 2, 0.0005f); })[0].vertices;
    EXPECT_EQ(flat[0].y, flat[1].y);
    EXPECT_EQ(flat[0].x, flat[4].x);
    const std::vector<DrawnVertex> turned =
        Capture([] { Text_DrawTransformed(5, 5, "a", -1, -1, 2, 2, 90); })[0].vertices;
    EXPECT_NE(turned[0].y, turned[1].y);
}

TEST_F(TextTest, ColourFormsDrawAGradientAcrossTheLine) {
    const int32_t c1 = 0x0000FF, c2 = 0xFF0000, c3 = 0x00FF00, c4 = 0xFFFFFF;
    auto v = Capture([&] { Text_DrawColour(0, 0, "ab", -1, -1, c1, c2, c3, c4, 1); })[0].vertices;
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].colour, 0xFF0000FFu);             // top-left: colour1
    EXPECT_EQ(v[1].colour, 0xFF000000u | 0x800080u); // halfway from colour1 to colour2 (ties to even)
    EXPECT_EQ(v[7].colour, 0xFFFF0000u);             // the second glyph's top-right: colour2
    EXPECT_EQ(v[8].colour, 0xFF00FF00u);             // bottom-right: colour3
    // A line without width (every advance 0) keeps colour1 and colour4 rather than dividing by 0.
    v = Capture([&] { Text_DrawColour(0, 0, "z", -1, -1, c1, c2, c3, c4, 1); })[0].vertices;
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].colour, 0xFF0000FFu);
    EXPECT_EQ(v[1].colour, 0xFF0000FFu);
    EXPECT_EQ(v[2].colour, 0xFFFFFFFFu);
    EXPECT_EQ(v[4].colour, 0xFFFFFFFFu);
}

TEST_F(TextTest, ParagraphsLayOutWordByWord) {
    struct Case {
        const char* what;
        const char* text;
        int32_t frameWidth, alignment;
        bool wrap;
        int32_t split;
        float paragraphSpacing;
        std::vector<std::string> lines;
        std::vector<float> ys, extra;
    };
    const Case cases[] = {
        {"spaces collapse", "a  b", 100, 0, true, 0, 0, {"a b"}, {0}, {0}},
        {"split words", "abcdef", 10, 0, true, 1, 0, {"ab", "cd", "ef"}, {0, 9, 18}, {0, 0, 0}},
        {"unsplit words overflow", "abcdef gh", 10, 0, true, 0, 0, {"abcdef", "gh"}, {0, 9}, {0, 0}},
        {"no wrap: no paragraph spacing between", "ab\ncd", 1, 0, false, 0, 5, {"ab", "cd"}, {0, 9}, {0, 0}},
        {"wrap: paragraph spacing between", "ab\ncd", 100, 0, true, 0, 5, {"ab", "cd"}, {0, 14}, {0, 0}},
        {"justified",
         "aa bb cc dd\naaaaa bb",
         24,
         3,
         true,
         0,
         0,
         {"aa bb", "cc dd", "aaaaa", "bb"},
         {0, 9, 18, 27},
         {4, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TStringList list;
        float width = 0, height = 0;
        Text_LayoutParagraphs(c.text, &list, c.frameWidth, 100, c.alignment, c.wrap, c.split, 0, 0,
                              c.paragraphSpacing, &width, &height);
        EXPECT_EQ(Lines(list), c.lines);
        std::vector<float> ys, extra;
        for (TextLine* line = list.first; line; line = line->next) {
            ys.push_back(line->y);
            extra.push_back(line->extraPerSpace);
        }
        EXPECT_EQ(ys, c.ys);
        EXPECT_EQ(extra, c.extra);
    }
}

TEST_F(TextTest, ParagraphAlignmentAndSizes) {
    TStringList list;
    float width = 0, height = 0;
    // Centred in 40 and middle of 100: two lines of 8 and 4, total height 9 + 2 + 9.
    Text_LayoutParagraphs("ab\nc", &list, 40, 100, 1 | 1 << 8, true, 0, 0, 2, 0, &width, &height);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 20);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.first->xShift, 16);
    EXPECT_EQ(list.last->xShift, 18);
    EXPECT_EQ(list.first->y, 40);
    // Without wrap the widest line is the reference; the font comes back afterwards.
    Text_MeasureWithFont("abc\nd", 0, 1, 0, 0, &width, &height);
    EXPECT_EQ(width, 14); // trunc spacing between characters
    EXPECT_EQ(height, 18);
    Font_SetCurrent(-1);
    Text_LayoutWithFont("ab cd", 0, 8, true, 0, 0, 0, 0, &width, &height);
    EXPECT_EQ(height, 18);
    EXPECT_EQ(Text_GetFont(), -1);
    // The drawn lines: spaced glyphs at their shifts.
    Font_SetCurrent(0);
    Text_LayoutParagraphs("a b", &list, 100, 0, 0, true, 0, 2, 0, 0, nullptr, nullptr);
    const auto drawn = Capture([&] { Text_DrawLines(10, 10, &list, 2, nullptr); });
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].vertices.size(), 12u);
    EXPECT_FLOAT_EQ(drawn[0].vertices[6].x - drawn[0].vertices[0].x, 4 + 2 + 4 + 2);
}

TEST_F(TextTest, TextBuiltinsDrawAndMeasure) {
    auto quads = Capture([] { Args().Real(0).Real(0).Real(42).Call(F_DrawText); });
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].vertices.size(), 12u) << "the glyphs of \"42\"";
    EXPECT_EQ(Args().Str("a b c").Real(100).Real(5).Call(F_StringWidthExt).val, 4);
    EXPECT_EQ(Args().Str("a b c").Real(-1).Real(5).Call(F_StringHeightExt).val, 9 + 2 * 9);
    EXPECT_EQ(Args().Str("a b c").Real(3e12).Real(-1).Call(F_StringHeightExt).val, 9);
    EXPECT_EQ(Args().Str("").Call(F_StringHeight).val, 0);
    EXPECT_EQ(Args().Str("a").Call(F_StringHeight).val, 9);
    EXPECT_EQ(Args().Str("abc\nd").Call(F_StringWidth).val, 12);

    Args().Real(2).Call(F_DrawSetHalign);
    EXPECT_EQ(Args().Call(F_DrawGetHalign).val, 2);
    Args().Real(99).Call(F_DrawSetFont); // names no font: the default font
    const RValue font = Args().Call(F_DrawGetFont);
    EXPECT_EQ(font.kind & KIND_MASK, uint32_t(VALUE_REF));
    EXPECT_EQ(Text_GetFont(), -1);
}

TEST_F(TextTest, FontBuiltinsAndTheirTexts) {
    RValue uvs = Args().Real(0).Real(0).Call(F_FontGetUVs);
    ASSERT_EQ(uvs.kind & KIND_MASK, uint32_t(VALUE_ARRAY));
    EXPECT_EQ(uvs.pArray->items[2].val, 0.25);
    EXPECT_EQ(uvs.pArray->items[3].val, 1);
    RValue_Release(&uvs);
    EXPECT_EQ(
        ErrorOf([] { Args().Real(0).Real(8).Call(F_FontSDFSpread); }),
        "font_sdf_spread() - SDF spread value can only be changed for freetype fonts added using font_add()");
    EXPECT_EQ(ErrorOf([] { Args().Real(0).Real(1).Call(F_FontEnableSDF); }),
              "font_enable_sdf() - SDF rendering mode can only be dynamically enabled\\disabled for freetype "
              "fonts added using font_add()");
    EXPECT_EQ(ErrorOf([] { Args().Real(7).Real(1).Call(F_FontEnableEffects); }),
              "font_enable_effects() - font not found");

    RValue info = Args().Real(0).Call(F_FontGetInfo);
    ASSERT_EQ(info.kind & KIND_MASK, uint32_t(VALUE_OBJECT));
    EXPECT_EQ(BRObjectBase_VarByName(info.pObj, "texture")->val, 0);
    RValue* glyphs = BRObjectBase_VarByName(info.pObj, "glyphs");
    RValue* a = BRObjectBase_VarByName(glyphs->pObj, "a");
    ASSERT_EQ(a->kind & KIND_MASK, uint32_t(VALUE_OBJECT));
    EXPECT_EQ(BRObjectBase_VarByName(a->pObj, "x")->val, 8); // on an entry at 0, 0
    EXPECT_EQ(BRObjectBase_VarByName(a->pObj, "shift")->val, 4);
    RValue_Release(&info);

    const int32_t ft = Font_AddFromFile("DejaVuSans", 12, false, false, 32, 127);
    ASSERT_GE(ft, 0);
    Args().Real(ft).Real(1).Call(F_FontSDFSpread);
    EXPECT_NE(Console().find(
                  "font_sdf_spread() - specified spread value 1 out of range (must be between 2 and 32)\n"),
              std::string::npos);
    EXPECT_EQ(Args().Real(ft).Call(F_FontGetSDFSpread).val, Font_Get(ft)->GetSDFSpread());
    uvs = Args().Real(ft).Real(0).Call(F_FontGetUVs);
    ASSERT_EQ(uvs.kind & KIND_MASK, uint32_t(VALUE_ARRAY));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(uvs.pArray->items[i].val, i < 2 ? 0 : 1);
    RValue_Release(&uvs);
    RValue cached = Args().Real(ft).Real(0x4E00).Call(F_FontCacheGlyph);
    const FontGlyph* box = Font_Get(ft)->GetGlyph(9647, false);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(cached.kind & KIND_MASK, uint32_t(VALUE_OBJECT));
    EXPECT_EQ(BRObjectBase_VarByName(cached.pObj, "x")->val, box->x);
    EXPECT_GE(box->x, 0) << "cached";
    RValue_Release(&cached);

    ASSERT_TRUE(Font_Delete(ft));
    std::string error;
    RValue gone;
    error = ErrorOf([&] { gone = Args().Real(ft).Call(F_FontGetInfo); });
    EXPECT_EQ(error, "<no error>");
    EXPECT_EQ(gone.kind & KIND_MASK, uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(ErrorOf([&] { Args().Real(ft).Call(F_FontGetTexture); }),
              "trying to get texture from non-existing font");
}

TEST_F(TextTest, SpriteFontGlyphsAreFramesPlacedByTheirOrigin) {
    const int32_t font = Font_AddSpriteExt(0, "AB", false, 2);
    ASSERT_GE(font, 0);
    Font_SetCurrent(font);
    // Fixed-width glyphs of 32 + 2: "A B" draws two frames (the space only advances), each with its
    // origin on the pen.
    auto frames = Capture([] { Text_Draw(10, 20, "A B", -1, -1); });
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].vertices.size(), 12u);
    EXPECT_FLOAT_EQ(frames[0].vertices[0].x, 10 - 16);
    EXPECT_FLOAT_EQ(frames[0].vertices[0].y, 20 - 8);
    EXPECT_FLOAT_EQ(frames[0].vertices[6].x, 10 + 2 * 34 - 16);
    // Laid-out lines put the frame's top-left on the pen instead.
    TStringList list;
    Text_LayoutParagraphs("A", &list, 100, 0, 0, false, 0, 0, 0, 0, nullptr, nullptr);
    frames = Capture([&] { Text_DrawLines(10, 20, &list, 0, nullptr); });
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_FLOAT_EQ(frames[0].vertices[0].x, 10);
    EXPECT_FLOAT_EQ(frames[0].vertices[0].y, 20);
    // The colour forms draw the same placement with the gradient.
    frames = Capture([] { Text_DrawColour(10, 20, "A", -1, -1, 0xFF, 0xFF, 0xFF, 0xFF, 1); });
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_FLOAT_EQ(frames[0].vertices[0].x, 10 - 16);
    EXPECT_EQ(frames[0].vertices[0].colour, 0xFF0000FFu);
}

class TextPixelTest : public TextTest {
protected:
    const char* Backend() const override { return "gl"; }
};

TEST_F(TextPixelTest, TheDefaultFontLightsOnlyItsMeasuredBox) {
    Font_SetCurrent(-1);
    const int32_t w = Text_GetWidth("Hi", -1, 0), h = Text_GetHeight("Hi", -1, -1);
    ASSERT_GT(w, 0);
    Text_Draw(10, 10, "Hi", -1, -1);
    const std::vector<uint32_t> left = ReadScreen();
    int lit = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            if (!(left[size_t(y * kSize + x)] & 0xFFFFFF)) continue;
            ++lit;
            EXPECT_TRUE(x >= 9 && x <= 10 + w && y >= 9 && y <= 10 + h) << x << ", " << y;
        }
    EXPECT_GT(lit, 10);
    // Centred: the same pixels, half the width to the left.
    Graphics_Clear(0, 1.0f, 0, kClearColour);
    Text_SetHalign(1);
    Text_Draw(10 + float(w / 2), 10, "Hi", -1, -1);
    EXPECT_EQ(ReadScreen(), left);
}

} // namespace
} // namespace draw_test
