#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/base64.h"
#include "base/error_hook.h"

namespace {

struct Case {
    const char* bytes;
    const char* text;
};
// RFC 4648's vectors: every padding case, 0 to 6 input bytes.
const Case kCases[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

TEST(Base64, EncodesWithPadding) {
    for (const Case& c : kCases) {
        char out[16];
        int32_t n = static_cast<int32_t>(std::strlen(c.bytes));
        ASSERT_TRUE(Base64_Encode(reinterpret_cast<const uint8_t*>(c.bytes), n, out, sizeof out));
        EXPECT_STREQ(out, c.text);
        EXPECT_EQ(Base64_EncodedLength(n), static_cast<int64_t>(std::strlen(c.text)));
    }
}

TEST(Base64, EncodesEveryByteValue) {
    const uint8_t bytes[3] = {0xFF, 0xFE, 0x00};
    char out[8];
    ASSERT_TRUE(Base64_Encode(bytes, 3, out, sizeof out));
    EXPECT_STREQ(out, "//4A");
}

TEST(Base64, DecodesWhatItEncodes) {
    for (const Case& c : kCases) {
        uint8_t out[16];
        std::memset(out, 0xAA, sizeof out);
        int32_t n = Base64_Decode(c.text, out, sizeof out, true);
        EXPECT_EQ(n, static_cast<int32_t>(std::strlen(c.bytes))) << c.text;
        EXPECT_STREQ(reinterpret_cast<char*>(out), c.bytes);
        EXPECT_EQ(Base64_DecodedLength(c.text), n) << c.text;
    }
}

TEST(Base64, TooSmallABufferReportsAndWritesNothing) {
    static std::string reported;
    reported.clear();
    const BaseErrorHooks saved = g_BaseErrorHooks;
    g_BaseErrorHooks.report = [](const char* text) { reported = text; };
    char out[4] = {'x', 'x', 'x', 'x'};
    const uint8_t bytes[3] = {'f', 'o', 'o'};
    EXPECT_FALSE(Base64_Encode(bytes, 3, out, 4)); // "Zm9v" needs 5 with its terminator
    EXPECT_EQ(reported, "base64_encode:: error too small a buffer passed in to base64_encode, encoded "
                        "size 4, buffer size 4\n");
    EXPECT_EQ(std::string(out, 4), "xxxx");
    g_BaseErrorHooks = saved;
}

TEST(Base64, DecodingStopsAtPaddingOrForeignCharacters) {
    struct Bad {
        const char* text;
        const char* bytes;
    };
    const Bad cases[] = {
        {"Zm9v!YmFy", "foo"}, // stops at '!'
        {"Zm9vYmFy=Zm9v", "foobar"},
        {"Zm9vYg", "foob"}, // padding is optional
        {"Zm9vY", "foo"},   // a lone last character gives nothing
        {"Zm 9v", "f"},     // a space is outside the alphabet
        {"\xC3\xA9Zm9v", ""},
        {"====", ""},
    };
    for (const Bad& c : cases) {
        uint8_t out[16];
        int32_t n = Base64_Decode(c.text, out, sizeof out, true);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.bytes) << c.text;
        EXPECT_EQ(out[n], 0) << c.text;
        EXPECT_EQ(Base64_DecodedLength(c.text), n) << c.text;
    }
}

TEST(Base64, DecodingStopsAtTheCapacity) {
    struct Limit {
        int32_t capacity;
        bool terminate;
        const char* bytes;
    };
    const Limit cases[] = {
        {4, true, "foo"}, {4, false, "foob"}, {1, true, ""}, {2, false, "fo"}, {7, true, "foobar"},
    };
    for (const Limit& c : cases) {
        uint8_t out[8];
        std::memset(out, 0xAA, sizeof out);
        int32_t n = Base64_Decode("Zm9vYmFy", out, c.capacity, c.terminate);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.bytes) << c.capacity;
        if (c.terminate) {
            EXPECT_EQ(out[n], 0);
        }
        EXPECT_EQ(out[c.capacity], 0xAA) << c.capacity; // nothing past the capacity
    }
    uint8_t untouched = 0xAA;
    EXPECT_EQ(Base64_Decode("Zm9v", &untouched, 0, true), 0);
    EXPECT_EQ(untouched, 0xAA);
}

} // namespace
