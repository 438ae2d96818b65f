// The draw state: colour and alpha kept together, the circle precision and its tables, the
// colour a game starts with, and the corner colours of quads.
#include <gtest/gtest.h>

#include <cmath>

#include "draw/draw_entries.h"
#include "draw/draw_state.h"
#include "draw/gpu_functions.h"
#include "draw/quad_colours.h"
#include "draw_fixture.h"

namespace {

class DrawStateTest : public ::testing::Test {
protected:
    void SetUp() override { draw_test::ResetDrawState(); }
    void TearDown() override { draw_test::ResetDrawState(); }
};

TEST_F(DrawStateTest, AlphaAndColourEachKeepTheOther) {
    DrawSetColour(0x123456);
    const struct {
        float alpha;
        int32_t byte;
    } cases[] = {{1.5f, 255}, {-1.0f, 0}, {0.5f, 127}, {0.999f, 254}, {1.0f, 255}};
    for (const auto& c : cases) {
        EXPECT_EQ(DrawSetAlpha(c.alpha), uint32_t(c.byte) << 24 | 0x123456u) << c.alpha;
        EXPECT_EQ(g_DrawState.alpha, c.byte);
        EXPECT_FLOAT_EQ(GR_Draw_GetAlpha(), float(c.byte) / 255.0f);
    }
    DrawSetAlpha(0.5f);
    // The colour's own top byte gives way to the alpha.
    EXPECT_EQ(DrawSetColour(static_cast<int32_t>(0xFF00FF00u)), 0x7F00FF00u);
    EXPECT_EQ(GR_Draw_GetColour(), 0x7F00FF00u);
}

TEST_F(DrawStateTest, CirclePrecisionIsAMultipleOfFourInItsRangeWithItsTables) {
    const struct {
        int32_t asked, kept;
    } cases[] = {{3, 4}, {65, 64}, {30, 28}, {7, 4}, {-10, 4}, {24, 24}, {64, 64}};
    for (const auto& c : cases) {
        GR_Draw_SetCirclePrecision(c.asked);
        EXPECT_EQ(GR_Draw_GetCirclePrecision(), c.kept) << c.asked;
    }
    GR_Draw_SetCirclePrecision(8);
    for (int i = 0; i <= 8; ++i) {
        const double angle = 2.0 * M_PI * i / 8;
        EXPECT_NEAR(g_DrawState.cosTable[i], std::cos(angle), 1e-6) << i;
        EXPECT_NEAR(g_DrawState.sinTable[i], std::sin(angle), 1e-6) << i;
    }
    GR_Draw_InitCirclePrecision();
    EXPECT_EQ(GR_Draw_GetCirclePrecision(), 24);
    EXPECT_NEAR(g_DrawState.sinTable[6], 1.0f, 1e-6);
}

TEST_F(DrawStateTest, AGameStartsWithTheDefaultColourAndKeepsTheAlpha) {
    g_DrawState = DrawState{};
    EXPECT_EQ(GR_Draw_GetColour(), 0xFF000000u); // before the GPU built-ins are registered
    GPU_RegisterFunctions();
    EXPECT_EQ(GR_Draw_GetColour(), 0xFFFFFFFFu);

    DrawState_SetDefaultColour(0xFF0000FFu); // the options' "@@DrawColour"
    EXPECT_EQ(GR_Draw_GetColour(), 0xFF0000FFu);
    DrawSetColour(0x00FF00);
    DrawSetAlpha(0.5f);
    DrawState_GameStart();
    EXPECT_EQ(GR_Draw_GetColour(), 0xFF0000FFu); // with the default's own top byte
    EXPECT_EQ(g_DrawState.alpha, 127);

    DrawState_KeepPrimitiveOffset(true);
    EXPECT_EQ(g_DrawState.offsetX, 1.0f);
    DrawState_KeepPrimitiveOffset(false);
    EXPECT_EQ(g_DrawState.offsetX, 0.0f);
    EXPECT_EQ(g_DrawState.offsetY, 0.0f);
}

TEST_F(DrawStateTest, QuadColoursShareTheWhiteTableAndMarkCorners) {
    const uint32_t* white = GR_GetQuadColours(0xFFFFFF, 1.0f);
    EXPECT_EQ(GR_GetQuadColours(static_cast<int32_t>(0x12FFFFFFu), 2.0f), white); // the shared table
    for (int i = 0; i < 4; ++i) EXPECT_EQ(white[i], 0xFFFFFFFFu);

    const struct {
        int32_t colour;
        float alpha;
        bool marking;
        uint32_t corners[4];
    } cases[] = {
        {0xFFFFFF, 0.99f, false, {0xFCFFFFFFu, 0xFCFFFFFFu, 0xFCFFFFFFu, 0xFCFFFFFFu}},
        {0x123456, 1.0f, false, {0xFF123456u, 0xFF123456u, 0xFF123456u, 0xFF123456u}},
        {0x123456, -3.0f, false, {0x00123456u, 0x00123456u, 0x00123456u, 0x00123456u}},
        {0xFFFFFF, 1.0f, true, {0xFFFEFFFEu, 0xFFFEFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu}},
        {0x010001, 0.5f, true, {0x7F000000u, 0x7F000001u, 0x7F010000u, 0x7F010001u}},
    };
    for (const auto& c : cases) {
        g_CornerIdMarking = c.marking;
        const uint32_t* corners = GR_GetQuadColours(c.colour, c.alpha);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(corners[i], c.corners[i]) << std::hex << c.colour << " corner " << i;
    }
}

} // namespace
