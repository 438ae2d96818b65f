#include <gtest/gtest.h>

#include <cstring>

#include "base/crc32.h"
#include "base/murmur_hash.h"

namespace {

TEST(Crc32, StartsAtAllOnesAndSkipsTheFinalInversion) {
    InitCrc32Table();
    struct Case {
        const char* text;
        uint32_t crc;
    };
    const Case cases[] = {
        {"abc", 0xCADBBE3Du},       // ~0x352441C2, the usual CRC-32
        {"123456789", 0x340BC6D9u}, // ~0xCBF43926, the usual check value
        {"", 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Crc32(c.text, static_cast<int32_t>(std::strlen(c.text))), c.crc) << c.text;
        EXPECT_EQ(Crc32String(c.text), c.crc) << c.text;
    }
}

TEST(Crc32, EmptyNegativeAndNullInputsGiveTheStartValue) {
    EXPECT_EQ(Crc32("abc", 0), 0xFFFFFFFFu);
    EXPECT_EQ(Crc32("abc", -5), 0xFFFFFFFFu);
    EXPECT_EQ(Crc32(nullptr, 3), 0xFFFFFFFFu);
    EXPECT_EQ(Crc32String(nullptr), 0xFFFFFFFFu);
}

TEST(Crc32, CoversEveryByteValue) {
    uint8_t bytes[256];
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(Crc32(bytes, 256), ~0x29058C73u); // usual CRC-32 of 0x00..0xFF
}

TEST(MurmurHash3, KnownVectors) {
    struct Case {
        const char* text;
        uint32_t seed;
        uint32_t hash;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"", 1, 0x514E28B7u},
        {"", 0xFFFFFFFFu, 0x81F16F39u},
        {"hello", 0, 0x248BFA47u},
        {"Hello, world!", 1234, 0xFAF6CDB3u},
        {"The quick brown fox jumps over the lazy dog", 0, 0x2E4FF723u},
        // One to four bytes: every tail length and one full block.
        {"a", 0x9747B28Cu, 0x7FA09EA6u},
        {"aa", 0x9747B28Cu, 0x5D211726u},
        {"aaa", 0x9747B28Cu, 0x283E0130u},
        {"aaaa", 0x9747B28Cu, 0x5A97808Au},
        {"abcd", 0x9747B28Cu, 0xF0478627u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MurmurHash3(c.text, static_cast<int32_t>(std::strlen(c.text)), c.seed), c.hash) << c.text;
}

TEST(MurmurHash3, ReadsUnalignedBlocks) {
    char buffer[64] = {};
    const char* text = "The quick brown fox jumps over the lazy dog";
    std::strcpy(buffer + 1, text);
    EXPECT_EQ(MurmurHash3(buffer + 1, static_cast<int32_t>(std::strlen(text)), 0), 0x2E4FF723u);
}

} // namespace
