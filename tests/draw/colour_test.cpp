// Colours: the colour built-ins under their registered names, the mix, the alpha byte, the
// packings, and the bounds of a rotated rectangle.
#include <cmath>
#include <vector>

#include "draw/colour.h"
#include "draw/rect_bounds.h"
#include "runner/functions/function_groups.h"
#include "runtime/calls_fixture.h"

namespace {

class ColourFunctionsTest : public CallsTest {
protected:
    void SetUp() override {
        CallsTest::SetUp();
        Function_Free();
        InitTXLFunctions();
    }
    // The number a built-in returns for numeric arguments (NaN when it returns something else).
    static double Call(const char* name, std::vector<double> arguments) {
        std::vector<RValue> values;
        for (double a : arguments) values.push_back(Number(a));
        std::vector<RValue*> pointers;
        for (RValue& v : values) pointers.push_back(&v);
        ScopedRValue result;
        Builtin_CallByIndex(nullptr, nullptr, result, static_cast<int32_t>(pointers.size()),
                            Function_Find(name), pointers.data());
        return (result.kind & KIND_MASK) == VALUE_REAL ? result.val : std::nan("");
    }
};

TEST_F(ColourFunctionsTest, BuiltinsBuildTakeApartConvertAndMix) {
    const struct {
        const char* name;
        std::vector<double> arguments;
        double expected;
    } cases[] = {
        {"make_colour_hsv", {0, 0, 255}, 0xFFFFFF},
        {"make_colour_hsv", {255, 255, 255}, 0x0000FF}, // a hue of 255 is 360, which is 0: red
        {"make_color_hsv", {85, 255, 255}, 0x00FF00},
        {"make_colour_hsv", {170, 255, 255}, 0xFF0000},
        {"make_colour_hsv", {-40, 300, 128}, 0x000080}, // inputs clamped: hue 0, saturation 255
        {"make_colour_hsv", {0, 0, 127.4}, 0x7F7F7F},   // each channel x 255 + 0.5, truncated
        {"colour_get_hue", {0x00FF00}, 85},
        {"colour_get_hue", {0x808080}, 0},
        {"colour_get_saturation", {0x808080}, 0},
        {"colour_get_value", {0x808080}, 128},
        {"colour_get_saturation", {0x0000FF}, 255},
        {"color_get_hue", {0xFF0000}, 170},
        {"colour_get_hue", {0xFF00FF}, 212.5}, // magenta: 300 degrees, not rounded
        {"colour_get_hue", {0xFFFFFF}, 0},
        {"merge_colour", {0x000000, 0xFFFFFF, 0.5}, 0x808080}, // 127.5 to the even 128
        {"merge_colour", {0x000000, 0xFFFFFF, 1.5}, 0x7E7E7E}, // 382.5 to 382, low byte kept
        {"merge_color", {0x0000FF, 0xFF0000, 0.5}, 0x800080},
        {"merge_colour", {0x0000FF, 0x00FF00, -1}, 0x0001FE}, // 510 and -255 wrap to 254 and 1
        {"make_colour_rgb", {300, 0, 0}, 300},
        {"make_color_rgb", {1, 2, 3}, 0x030201},
        {"make_colour_rgb", {0, 0, 40000}, 40000.0 * 65536 - 4294967296.0}, // 32-bit wrap
        {"colour_get_red", {300}, 44},
        {"colour_get_green", {300}, 1},
        {"colour_get_blue", {0x123456}, 0x12},
        {"color_get_red", {-1}, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Call(c.name, c.arguments), c.expected, 1e-3) << c.arguments[0];
    }
}

TEST_F(ColourFunctionsTest, HsvRoundTripKeepsPrimariesAndGreys) {
    for (uint32_t colour : {0x0000FFu, 0x00FF00u, 0xFF0000u, 0x00FFFFu, 0xFFFF00u, 0x404040u, 0u}) {
        const HSVColour hsv = ColourToHSV(colour);
        EXPECT_EQ(HSVColour(hsv.h, hsv.s, hsv.v).ToColour(), colour) << std::hex << colour;
    }
}

TEST(Colour, AlphaBytesPackingsAndMultiplication) {
    for (const auto& [alpha, byte] : std::vector<std::pair<float, int32_t>>{{-0.5f, 0},
                                                                            {1.5f, 255},
                                                                            {0.5f, 127},
                                                                            {1.0f, 255},
                                                                            {0.999f, 254},
                                                                            {0.0f, 0},
                                                                            {std::nanf(""), 0}}) {
        EXPECT_EQ(AlphaToByte(alpha), byte) << alpha;
    }
    EXPECT_EQ(ColourWithAlpha(0x12345678u, 255), 0xFF345678u); // the colour's own top byte is dropped
    EXPECT_EQ(ColourWithAlpha(0x00FF00u, 0), 0x0000FF00u);
    EXPECT_EQ(MergeColour(0x0000FFu, 0xFF0000u, 0.5f), 0x800080u);
    EXPECT_EQ(MergeColour(0xFF123456u, 0xFF123456u, 0.25f), 0x123456u); // no top byte
    EXPECT_EQ(MultiplyColour(0x4080FFu, 0x80FF80u), 0x208080u);
    EXPECT_EQ(PackColourRGB(0x1FF, -1, 0x102), 0x02FFFFu);

    uint8_t bytes[3];
    ColourTriple_Set(bytes, 0x123456);
    EXPECT_EQ(bytes[0], 0x12); // blue, green, red
    EXPECT_EQ(bytes[2], 0x56);
    EXPECT_EQ(ColourTriple_Get(bytes), 0x123456u);
}

TEST(RectBounds, RotatedAboutThePivot) {
    const RectBounds r = RotateRectBounds({0, 0, 10, 20}, 0, 0, 90);
    EXPECT_NEAR(r.left, -20, 1e-5);
    EXPECT_NEAR(r.top, 0, 1e-5);
    EXPECT_NEAR(r.right, 0, 1e-5);
    EXPECT_NEAR(r.bottom, 10, 1e-5);

    // Within the comparison epsilon the input comes back as it is, left and top included.
    const RectBounds same = RotateRectBounds({3, 4, 10, 20}, 5, 5, 0.000001f);
    EXPECT_EQ(same.left, 3);
    EXPECT_EQ(same.top, 4);
    EXPECT_EQ(same.right, 10);
    EXPECT_EQ(same.bottom, 20);

    // Half a turn about the centre covers the same rectangle; left and top of the input unused.
    const RectBounds half = RotateRectBounds({7, 7, 10, 20}, 5, 10, 180);
    EXPECT_NEAR(half.left, 0, 1e-4);
    EXPECT_NEAR(half.top, 0, 1e-4);
    EXPECT_NEAR(half.right, 10, 1e-4);
    EXPECT_NEAR(half.bottom, 20, 1e-4);
}

} // namespace
