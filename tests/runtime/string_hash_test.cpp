// The hash and equality every string-keyed table shares.
#include <gtest/gtest.h>

#include <cstring>

#include "base/murmur_hash.h"
#include "runtime/string_hash.h"

TEST(StringHash, EmptyTextHashesToZeroAndMatchesTheBlockHash) {
    EXPECT_EQ(HashString(""), 0u);
    EXPECT_EQ(HashString(nullptr), 0u);
    for (const char* text : {"a", "effect_blur", "_filter_blur_shader"})
        EXPECT_EQ(HashString(text), MurmurHash3(text, static_cast<int32_t>(strlen(text)), 0)) << text;
}

TEST(StringHash, EqualityIsWholeAndCaseSensitive) {
    struct Case {
        const char *a, *b;
        bool equal;
    };
    for (const Case& c :
         {Case{"blur", "blur", true}, Case{"blur", "blurry", false}, Case{"blurry", "blur", false},
          Case{"Blur", "blur", false}, Case{"", "", true}, Case{"", "a", false}})
        EXPECT_EQ(StringEquals(c.a, c.b), c.equal) << c.a << " / " << c.b;
}
