// Text elements drawn by OpenGL offscreen (skipped where it cannot start) with a font of fixed-size
// glyphs: the origin, the angle, and framed text clipped through the stencil when it outgrows its
// frame, with every state it touched put back.
#include <set>
#include <utility>

#include "draw/draw_clear.h"
#include "draw/draw_state.h"
#include "draw/text_element.h"
#include "game_fixture.h"
#include "gfx/font/font_table.h"
#include "gfx/matrix.h"
#include "gfx/render_state.h"
#include "gfx/text/text.h"
#include "world/layers/layer_records.h"

namespace draw_test {
namespace {

// Every glyph a 3 x 8 white block with an advance of 4, lines 9 apart.
class TextElementTest : public GameDrawTest {
protected:
    void SetUp() override {
        StartGame("gl");
        if (IsSkipped()) return;
        GR_Draw_Clear(0xFF000000u);
        datafile::DataFileWriter w = NewGame();
        w.AddPageEntry({0, 0, 32, 32, 0, 0, 32, 32, 32, 32, 0});
        datafile::FontDef& f = w.AddFont("fnt_4");
        f.pageEntry = 0;
        f.lineHeight = 9;
        datafile::FontGlyphDef space;
        space.character = ' ';
        space.shift = 4;
        f.glyphs.push_back(space);
        for (char c : std::string("ab")) {
            datafile::FontGlyphDef g;
            g.character = uint16_t(c);
            g.x = 8, g.y = 4, g.w = 3, g.h = 8, g.shift = 4;
            f.glyphs.push_back(g);
        }
        ASSERT_TRUE(Load(w.Build())) << DataFile_LastError();
        element_.font_index = 0;
        element_.blend = 0xFFFFFF;
    }
    void TearDown() override {
        Text_ResetState();
        Font_Shutdown();
        GameDrawTest::TearDown();
    }
    std::set<std::pair<int, int>> DrawLit() {
        GR_Draw_Clear(0xFF000000u);
        Layer_DrawTextElement(&layer_, &element_);
        const std::vector<uint32_t> screen = ReadScreen();
        std::set<std::pair<int, int>> lit;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (screen[size_t(y * kSize + x)] & 0xFFFFFF) lit.insert({x, y});
        return lit;
    }
    static int Bottom(const std::set<std::pair<int, int>>& lit) {
        int bottom = -1;
        for (auto [x, y] : lit) bottom = std::max(bottom, y);
        return bottom;
    }

    RoomLayer layer_;
    LayerTextElement element_;
};

TEST_F(TextElementTest, OriginCodeFourWithWrappingCentresTheTextOnItsFrame) {
    element_.text = "ab";
    element_.wrap = true;
    element_.frame_width = 20, element_.frame_height = 10;
    element_.x = element_.y = 32;
    element_.origin = 4;
    const std::set<std::pair<int, int>> centred = DrawLit();
    ASSERT_FALSE(centred.empty());
    element_.origin = 0;
    element_.x = 32 - 10, element_.y = 32 - 5;
    EXPECT_EQ(DrawLit(), centred);
}

TEST_F(TextElementTest, AngleNinetyTurnsTheTextAboutItsOriginPoint) {
    element_.text = "ab";
    element_.xorigin = 2, element_.yorigin = 3;
    element_.x = element_.y = 32;
    const std::set<std::pair<int, int>> level = DrawLit();
    ASSERT_FALSE(level.empty());
    element_.angle = 90;
    const std::set<std::pair<int, int>> turned = DrawLit();
    // Glyph quads are grown by a texel, so their edges fall between pixels differently once turned:
    // the centre of the lit pixels turns about the position, give or take a pixel, and the box
    // exchanges its sides.
    Matrix44 r;
    Matrix_BuildRotationZ(&r, 90);
    float centre[2] = {}, turnedCentre[2] = {}, expected[4];
    for (auto [x, y] : level) centre[0] += float(x) + 0.5f - 32, centre[1] += float(y) + 0.5f - 32;
    for (auto [x, y] : turned)
        turnedCentre[0] += float(x) + 0.5f - 32, turnedCentre[1] += float(y) + 0.5f - 32;
    Matrix_TransformPoint(r, centre[0] / float(level.size()), centre[1] / float(level.size()), 0, expected);
    ASSERT_FALSE(turned.empty());
    EXPECT_NEAR(turnedCentre[0] / float(turned.size()), expected[0], 1.0f);
    EXPECT_NEAR(turnedCentre[1] / float(turned.size()), expected[1], 1.0f);
    auto box = [](const std::set<std::pair<int, int>>& lit) {
        int left = kSize, top = kSize, right = -1, bottom = -1;
        for (auto [x, y] : lit)
            left = std::min(left, x), top = std::min(top, y), right = std::max(right, x),
            bottom = std::max(bottom, y);
        return std::pair{right - left + 1, bottom - top + 1};
    };
    EXPECT_NEAR(box(turned).first, box(level).second, 1);
    EXPECT_NEAR(box(turned).second, box(level).first, 1);
}

TEST_F(TextElementTest, WrappedTextMoreThanTwoPixelsTallerThanItsFrameIsCutAtTheFrameBottom) {
    element_.text = "a\na";
    element_.wrap = true;
    element_.frame_width = 40;
    element_.x = element_.y = 10;
    float width = 0, height = 0;
    Text_LayoutWithFont(element_.text, 0, 40, true, 0, 0, 0, 0, &width, &height);
    ASSERT_GT(height, 10.0f);
    element_.frame_height = 100;
    const int whole = Bottom(DrawLit());

    struct Case {
        float over; // how much taller the text is than its frame
        bool cut;
    } cases[] = {{3, true}, {2, false}};
    for (const Case& c : cases) {
        element_.frame_height = height - c.over;
        uint32_t before[RenderStateManager::kRenderStates];
        for (int n = 0; n < RenderStateManager::kRenderStates; ++n)
            before[n] = RenderStateManager::GetRenderState(n);
        const uint32_t colour = g_DrawState.colour;
        const int32_t font = Text_GetFont();
        const int bottom = Bottom(DrawLit());
        if (c.cut) {
            // The stencil keeps rows 0 .. frame height of the element.
            EXPECT_EQ(bottom, 10 + int(element_.frame_height)) << c.over;
            EXPECT_LT(bottom, whole);
        } else {
            EXPECT_EQ(bottom, whole) << c.over;
        }
        for (int n = 0; n < RenderStateManager::kRenderStates; ++n)
            EXPECT_EQ(RenderStateManager::GetRenderState(n), before[n]) << "state " << n;
        EXPECT_EQ(Text_ClipLevelCount(), 0);
        EXPECT_EQ(g_DrawState.colour, colour);
        EXPECT_EQ(Text_GetFont(), font);
    }
}

} // namespace
} // namespace draw_test
