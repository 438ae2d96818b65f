// Primitives rasterised by OpenGL offscreen (skipped where it cannot start), compared pixel for
// pixel with images computed here.
#include <cmath>
#include <functional>

#include "draw/draw_clear.h"
#include "draw/draw_entries.h"
#include "draw/primitives.h"
#include "draw_fixture.h"

namespace draw_test {
namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

class PrimitivePixelsTest : public DrawTest {
protected:
    void SetUp() override {
        StartDisplay("gl");
        if (IsSkipped()) return;
        GR_Draw_Clear(kBlack);
        g_DrawState.offsetX = g_DrawState.offsetY = 0.0f;
    }
    // Every pixel of the screen against the image `lit` describes (white where lit, else black).
    static void ExpectImage(const std::function<bool(int x, int y)>& lit) {
        const std::vector<uint32_t> screen = ReadScreen();
        int wrong = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const uint32_t expected = lit(x, y) ? kWhite : kBlack;
                if (screen[y * kSize + x] != expected && ++wrong <= 8)
                    ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << screen[y * kSize + x];
            }
        }
        EXPECT_EQ(wrong, 0);
    }
};

TEST_F(PrimitivePixelsTest, AFilledRectangleCoversExactlyItsPixels) {
    DrawRectangle(5, 7, 15, 17, 0);
    ExpectImage([](int x, int y) { return x >= 5 && x < 15 && y >= 7 && y < 17; });
}

TEST_F(PrimitivePixelsTest, AnOutlineRectangleLightsItsFourCornerPixels) {
    DrawRectangle(10.5f, 12.5f, 40.5f, 30.5f, 1);
    const std::vector<uint32_t> screen = ReadScreen();
    for (const auto& [x, y] : {std::pair{10, 12}, {40, 12}, {40, 30}, {10, 30}})
        EXPECT_EQ(screen[y * kSize + x], kWhite) << x << ", " << y;
    EXPECT_EQ(screen[20 * kSize + 25], kBlack); // the inside stays
    EXPECT_EQ(screen[12 * kSize + 25], kWhite); // an edge
}

TEST_F(PrimitivePixelsTest, APrecisionFourCircleIsADiamond) {
    GR_Draw_SetCirclePrecision(4);
    // A centre a quarter and three eighths off the pixel grid: no pixel centre lies on an edge.
    GR_Draw_Circle(32.25f, 30.375f, 10, 0);
    ExpectImage(
        [](int x, int y) { return std::fabs(x + 0.5f - 32.25f) + std::fabs(y + 0.5f - 30.375f) < 10; });
}

TEST_F(PrimitivePixelsTest, ClearAlphaSetsColourAndAlphaAfterWhatWasPending) {
    DrawRectangle(0, 0, 64, 64, 0); // pending until the clear flushes it, then cleared over
    GR_Draw_ClearAlpha(0x00FF00, 0.25f);
    const std::vector<uint32_t> screen = ReadScreen();
    for (int i : {0, 100, kSize * kSize - 1}) EXPECT_EQ(screen[i], 0x3F00FF00u) << i;
}

} // namespace
} // namespace draw_test
