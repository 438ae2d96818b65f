#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "base/half_float.h"

namespace {

TEST(FloatToHalf, Table) {
    struct Case {
        double value;
        uint16_t half;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {1.0, 0x3C00},
        {-2.5, 0xC100},
        {0.1, 0x2E66},
        {65504.0, 0x7BFF},
        {65519.0, 0x7BFF},
        {65520.0, 0x7C00}, // rounds up past the largest half
        {70000.0, 0x7C00},
        {1e9, 0x7C00},
        {1e300, 0x7C00}, // beyond float range as well
        {-1e300, 0xFC00},
        {inf, 0x7C00},
        {-inf, 0xFC00},
        {1.00048828125, 0x3C01}, // a tie, away from zero
        {0.0, 0x0000},
        {-0.0, 0x8000},
        {std::ldexp(1.0, -14), 0x0400}, // smallest normal
        {std::ldexp(1.5, -15), 0x0300}, // subnormal
        {std::ldexp(1.0, -24), 0x0001}, // smallest subnormal
        {6e-8, 0x0001},
        {3e-8, 0x0000}, // subnormals truncate
        {-6e-8, 0x8001},
        {1e-10, 0x0000},
        // Just below the smallest normal: the rounding carry must reach 2^-14, not halve the value.
        {std::ldexp(1.0 + 0x7FF000 / 8388608.0, -15), 0x0400},
    };
    for (const Case& c : cases) EXPECT_EQ(FloatToHalf(c.value), c.half) << c.value;
}

TEST(FloatToHalf, NaNsKeepOnlyTheirSign) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(FloatToHalf(nan), 0x7E00);
    EXPECT_EQ(FloatToHalf(-nan), 0xFE00);
}

TEST(HalfToFloat, Table) {
    struct Case {
        uint16_t half;
        uint32_t bits;
    };
    const Case cases[] = {
        {0x0000, 0x00000000u},
        {0x8000, 0x80000000u},
        {0x3C00, 0x3F800000u},
        {0xC100, 0xC0200000u},
        {0x0001, 0x33800000u}, // exactly 2^-24
        {0x03FF, std::bit_cast<uint32_t>(1023.0f * std::ldexp(1.0f, -24))},
        {0x0400, 0x38800000u},
        {0x7BFF, 0x477FE000u},
        {0x7C00, 0x7F800000u},
        {0xFC00, 0xFF800000u},
        {0x7E00, 0x7FC00000u},
    };
    for (const Case& c : cases) EXPECT_EQ(HalfToFloat(c.half), c.bits) << std::hex << c.half;
}

TEST(HalfFloat, EveryHalfRoundTrips) {
    for (uint32_t h = 0; h <= 0xFFFF; ++h) {
        uint16_t half = static_cast<uint16_t>(h);
        float f = std::bit_cast<float>(HalfToFloat(half));
        bool isNaN = (half & 0x7C00) == 0x7C00 && (half & 0x3FF) != 0;
        ASSERT_EQ(std::isnan(f), isNaN) << std::hex << h;
        uint16_t expected = isNaN ? static_cast<uint16_t>((half & 0x8000) | 0x7E00) : half;
        ASSERT_EQ(FloatToHalf(f), expected) << std::hex << h;
    }
}

} // namespace
