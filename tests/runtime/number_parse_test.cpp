#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/number_parse.h"

namespace {

class NumberParse : public ::testing::Test {
protected:
    void TearDown() override { g_StrictNumberParsing = true; }
};

} // namespace

TEST_F(NumberParse, ToNumberStrictAndLoose) {
    // strict result, loose result; value checked where the parse succeeds
    struct Case {
        const char* text;
        bool strictOk;
        bool looseOk;
        double value;
    };
    const Case cases[] = {
        {"0x1F_FF", true, true, 8191},
        {"0x1f_ff", false, true, 31}, // lower case after '_' is not a group: left over
        {"0x1f", true, true, 31},     // the first group takes either case
        {"0b1_01", true, true, 5},
        {"0b1__1", true, true, 3},
        {"0b12", false, true, 1},
        {"12abc", false, true, 12},
        {"ref 7", true, true, 7},
        {"ref x", false, false, 0},
        {"2.5", true, true, 2.5},
        {"-1e3", true, true, -1000},
        {"1_000", false, true, 1}, // decimal numbers take the C conversion
        {"0x", false, false, 0},
        {"0b2", false, false, 0},
        {"", false, false, 0},
        {"abc", false, false, 0},
        {"0xFFFFFFFFFFFFFFFFFFFF", true, true, -1}, // wraps in 64 bits
    };
    for (const Case& c : cases) {
        for (bool strict : {true, false}) {
            g_StrictNumberParsing = strict;
            double out = -99;
            bool ok = String_ToNumber(c.text, &out);
            EXPECT_EQ(ok, strict ? c.strictOk : c.looseOk) << c.text << (strict ? " strict" : " loose");
            if (ok) {
                EXPECT_EQ(out, c.value) << c.text;
            }
        }
    }
    double out;
    EXPECT_FALSE(String_ToNumber(nullptr, &out));
}

TEST_F(NumberParse, Integers) {
    // Failed parses still give the value parsed so far (the conversions report it with the error).
    struct Case {
        const char* text;
        bool ok32;
        int32_t v32;
        bool strictOk64;
        bool looseOk64;
        int64_t v64;
    };
    const Case cases[] = {
        {"1_000", true, 1000, true, true, 1000},
        {"1000 ", false, 1000, false, true, 1000}, // trailing text: Int32 fails in either mode
        {"12abc", false, 12, false, true, 12},
        {"-42", true, -42, true, true, -42},
        {"0x7FFFFFFF", true, INT32_MAX, true, true, INT32_MAX},
        {"0xFFFFFFFF", true, -1, true, true, 0xFFFFFFFFll},
        {"0b1_0000", true, 16, true, true, 16},
        {"-9223372036854775808", true, 0, true, true, INT64_MIN},
        // Long digit strings wrap (32 or 64 bits) instead of overflowing.
        {"99999999999999999999999999", true, -469762049, true, true, -2537764290115403777ll},
        {"", false, 0, false, false, 0},
        {"_1", false, 0, false, false, 0},
        {"0x", false, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        for (bool strict : {true, false}) {
            g_StrictNumberParsing = strict;
            const char* mode = strict ? " strict" : " loose";
            int32_t v32 = -99;
            EXPECT_EQ(String_ToInt32(c.text, &v32), c.ok32) << c.text << mode;
            EXPECT_EQ(v32, c.v32) << c.text;
            int64_t v64 = -99;
            EXPECT_EQ(String_ToInt64(c.text, &v64), strict ? c.strictOk64 : c.looseOk64) << c.text << mode;
            EXPECT_EQ(v64, c.v64) << c.text;
        }
    }
}

TEST_F(NumberParse, ToBool) {
    struct Case {
        const char* text;
        bool ok;
        bool value;
    };
    const Case cases[] = {
        {"TRUE", true, true}, {"False", true, false}, {"0.6", true, true},     {"0.5", true, false},
        {"0x1", true, true},  {"yes", false, false},  {"true ", false, false},
    };
    for (const Case& c : cases) {
        bool out = !c.value;
        EXPECT_EQ(String_ToBool(c.text, &out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.value) << c.text;
        }
    }
}
