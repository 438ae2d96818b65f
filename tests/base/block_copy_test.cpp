#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/block_copy.h"

namespace {

// Lengths around the vector loop's bounds and its 64- and 16-byte steps, from sources and to
// destinations at offsets across 16 bytes: the copy is exact, and not a byte around the destination
// changes.
TEST(BlockCopyTest, CopiesExactlyAndTouchesNothingElse) {
    const size_t lengths[] = {1,
                              15,
                              16,
                              17,
                              2047,
                              2048,
                              2049,
                              2063,
                              2064,
                              2111,
                              2112,
                              4096 + 16,
                              65536 + 7,
                              (size_t{1} << 20) - 1,
                              size_t{1} << 20,
                              (size_t{1} << 20) + 33};
    constexpr size_t kSlack = 64;
    std::vector<unsigned char> source((size_t{1} << 20) + 2 * kSlack + 64);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(i * 131 + (i >> 9));
    std::vector<unsigned char> target(source.size() + 2 * kSlack);
    for (size_t length : lengths) {
        for (size_t from = 0; from < 16; from += 5) {
            for (size_t to = 0; to < 17; to += 4) {
                std::fill(target.begin(), target.end(), 0xEE);
                BlockCopy(target.data() + kSlack + to, source.data() + from, length);
                ASSERT_EQ(memcmp(target.data() + kSlack + to, source.data() + from, length), 0)
                    << "length " << length << " from +" << from << " to +" << to;
                const auto untouched = [&](size_t at, size_t count) {
                    return std::all_of(target.begin() + at, target.begin() + at + count,
                                       [](unsigned char c) { return c == 0xEE; });
                };
                ASSERT_TRUE(untouched(0, kSlack + to)) << "before, length " << length;
                ASSERT_TRUE(untouched(kSlack + to + length, kSlack)) << "after, length " << length;
            }
        }
    }
}

} // namespace
