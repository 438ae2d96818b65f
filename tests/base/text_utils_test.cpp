#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/memory_manager.h"
#include "base/text_utils.h"
#include "base/utf8.h"

namespace {

// Takes ownership of a new text from the helpers.
std::string Take(char* text) {
    std::string s = text ? text : "<null>";
    MemMgr_Free(text);
    return s;
}

TEST(TextUtils, IntegersToDecimalText) {
    const std::pair<int32_t, const char*> ints[] = {
        {0, "0"},
        {7, "7"},
        {-1, "-1"},
        {123456, "123456"},
        {INT32_MAX, "2147483647"},
        {INT32_MIN, "-2147483648"},
    };
    char out[12];
    for (const auto& [value, text] : ints) EXPECT_STREQ(IntToString(value, out), text);
    const std::pair<uint32_t, const char*> uints[] = {{0u, "0"}, {10u, "10"}, {UINT32_MAX, "4294967295"}};
    for (const auto& [value, text] : uints) EXPECT_STREQ(UIntToString(value, out), text);
}

TEST(TextUtils, Utf16CompareIsUnsignedAndBounded) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int64_t n;
        int result;
    };
    const Case cases[] = {
        {u"abc", u"abc", 3, 0},     {u"abc", u"abd", 3, -1},
        {u"abd", u"abc", 3, 1},     {u"abc", u"abd", 2, 0}, // only n units
        {u"\xFFFF", u"a", 1, 1},                            // unsigned: 0xFFFF is above 'a'
        {u"ab", u"abc", 3, -1},                             // the terminator is below any unit
        {u"ab\0x", u"ab\0y", 4, 0},                         // a shared terminator ends the texts
        {u"a", u"b", 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(UTF16_Compare(c.a, c.b, c.n), c.result);
}

TEST(TextUtils, WideToNarrowKeepsTheLowByte) {
    EXPECT_EQ(Take(WideToNarrow(u"data.win")), "data.win");
    EXPECT_EQ(Take(WideToNarrow(u"\u00E9\u0141")), "\xE9\x41");
    EXPECT_EQ(Take(WideToNarrow(u"")), "");
    EXPECT_EQ(WideToNarrow(nullptr), nullptr);
}

TEST(TextUtils, EnvironmentVariables) {
    setenv("SKARROW_TEST_VARIABLE", "value=1", 1);
    EXPECT_EQ(Take(Env_GetVariable("SKARROW_TEST_VARIABLE")), "value=1");
    unsetenv("SKARROW_TEST_VARIABLE");
    EXPECT_EQ(Env_GetVariable("SKARROW_TEST_VARIABLE"), nullptr);
    EXPECT_EQ(Env_GetVariable(nullptr), nullptr);
}

TEST(TextUtils, PathDirectory) {
    struct Case {
        const char* path;
        bool withSeparator;
        const char* directory;
    };
    const Case cases[] = {
        {"file.txt", false, ""},
        {"file.txt", true, ""},
        {"a/b/c.txt", false, "a/b"},
        {"a/b/c.txt", true, "a/b/"},
        {"C:\\games\\data.win", false, "C:\\games"},
        {"a\\b/c", false, "a\\b"}, // the last separator of either kind
        {"dir/", false, "dir"},
        {"/f", false, ""}, // the result would be empty
        {"/f", true, "/"},
        {"", false, ""},
        {nullptr, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Take(Path_GetDirectory(c.path, c.withSeparator)), c.directory)
            << (c.path ? c.path : "null");
}

TEST(TextUtils, NextPowerOfTwo) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 1},           {1, 1},          {2, 2},
        {3, 4},           {5, 8},          {1023, 1024},
        {1024, 1024},     {1025, 2048},    {0x80000000u, 0x80000000u},
        {0x80000001u, 0}, {UINT32_MAX, 0},
    };
    for (const auto& [n, pow2] : cases) EXPECT_EQ(NextPow2(n), pow2) << n;
}

// Each length's first and last code point, and a value past 0x1FFFFF written from its low 21 bits.
TEST(TextUtils, Utf8EncodesEachLengthAtItsBoundaries) {
    const std::pair<uint32_t, const char*> cases[] = {
        {0x00, ""},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x200041, "\xF0\x80\x81\x81"},
    };
    for (const auto& [c, bytes] : cases) {
        char out[4];
        const int n = Utf8_Encode(c, out);
        EXPECT_EQ(std::string(out, static_cast<size_t>(n)), std::string(bytes, c ? strlen(bytes) : 1)) << c;
    }
}

} // namespace
