// The vector sprite render cache (its Robin Hood index, eviction, per-frame pruning and the limit),
// the SWF gradient lookup, and SWF bitmap fills decoded into texture pages.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "gfx/texture_pages.h"
#include "gfx/vector_cache.h"
#include "gfx/vector_sprite.h"
#include "gfx_fixture.h"
#include "image_fixtures.h"

#include <zlib.h>

namespace gfx_test {
namespace {

VectorCacheKey Probe(uint64_t n) {
    VectorCacheKey k;
    k.hashSource = n * 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 4; ++i) k.values[i] = uint16_t(n >> (16 * i));
    return k;
}

TEST(VectorCacheIndexTest, TenThousandKeysStayFindableAfterHalfAreRemoved) {
    VectorCacheIndex index;
    index.Init(16);
    constexpr uint64_t kKeys = 10000;
    for (uint64_t n = 0; n < kKeys; ++n) index.Insert(new VectorCacheKey(Probe(n)));
    EXPECT_EQ(index.count, int32_t(kKeys));
    EXPECT_LE(index.count, int32_t(double(index.capacity) * 0.6) + 1);
    for (uint64_t n = 0; n < kKeys; ++n) ASSERT_GE(index.Find(Probe(n)), 0) << n;
    for (uint64_t n = 0; n < kKeys; n += 2) ASSERT_TRUE(index.Remove(Probe(n))) << n;
    EXPECT_FALSE(index.Remove(Probe(0)));
    for (uint64_t n = 0; n < kKeys; ++n) EXPECT_EQ(index.Find(Probe(n)) >= 0, n % 2 == 1) << n;
    // Keys that differ only in the values behind one hash are told apart.
    VectorCacheKey sameHash = Probe(1);
    sameHash.values[7] = 1;
    EXPECT_EQ(index.Find(sameHash), -1);
    index.Free();
}

class VectorCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        VectorSpriteCache_Reset();
        index_.Init(16);
    }
    void TearDown() override {
        index_.Free();
        VectorSpriteCache_Reset();
    }
    // A key of the index and an entry of `vertices` 16-byte vertices under it, used at `frame`.
    VectorCacheEntry* Add(uint64_t n, int32_t vertices, int64_t frame) {
        g_VectorSpriteCache.frame = frame;
        const int32_t slot = index_.Find(Probe(n));
        VectorCacheKey* key = slot >= 0 ? index_.slots[slot].key : nullptr;
        if (!key) {
            key = new VectorCacheKey(Probe(n));
            index_.Insert(key);
        }
        return VectorSpriteCache_Add(key, nullptr, vertices, 16, 1.0f);
    }
    VectorCacheIndex index_;
};

TEST_F(VectorCacheTest, WithTheDefaultsNothingIsPrunedBeforeThePruneAgeUnlessOverTheLimit) {
    for (uint64_t n = 0; n < 10; ++n) ASSERT_NE(Add(n, 1000, 0), nullptr);
    const int32_t used = g_VectorSpriteCache.used;
    EXPECT_EQ(used, 10 * (16000 + 72));
    for (int64_t frame = 1; frame < 1800; ++frame) VectorSpriteCache_Prune(frame);
    EXPECT_EQ(g_VectorSpriteCache.used, used);
    EXPECT_EQ(VectorSpriteCache_GetOldestEntryAge(), 1799);
    // Once the entries are as old as the prune age, the per-frame budget (1 % of the limit) frees them.
    VectorSpriteCache_Prune(1800);
    EXPECT_EQ(g_VectorSpriteCache.used, 0);
    EXPECT_EQ(VectorSpriteCache_GetOldestEntryAge(), -1);

    // Over the limit, old entries go at once, early in the run too.
    for (uint64_t n = 0; n < 4; ++n) Add(n, 1000, 1801);
    g_VectorSpriteCache.limit = 2 * (16000 + 72);
    VectorSpriteCache_Prune(1805);
    EXPECT_EQ(g_VectorSpriteCache.used, 2 * (16000 + 72));
    EXPECT_EQ(g_VectorSpriteCache.maxUsed, g_VectorSpriteCache.used);
}

TEST_F(VectorCacheTest, ALimitBelowRecentEntriesDetachesThemUntilTheyAge) {
    VectorCacheEntry* old = Add(1, 1000, 0);
    VectorCacheEntry* recent[3] = {Add(2, 1000, 9), Add(3, 1000, 10), Add(4, 1000, 10)};
    g_VectorSpriteCache.frame = 10;
    VectorSpriteCache_SetLimit(100);
    EXPECT_EQ(g_VectorSpriteCache.limit, 100);
    EXPECT_EQ(g_VectorSpriteCache.maxUsed, 0);
    EXPECT_EQ(index_.Find(Probe(1)), -1); // the old one was freed
    EXPECT_EQ(g_VectorSpriteCache.entryCount, 3);
    for (VectorCacheEntry* e : recent) EXPECT_EQ(e->key, nullptr);
    for (uint64_t n : {2, 3, 4}) EXPECT_EQ(index_.Find(Probe(n)), -1);
    (void)old;
    // Three frames later they are old enough to go.
    VectorSpriteCache_Prune(14);
    EXPECT_EQ(g_VectorSpriteCache.entryCount, 0);
    EXPECT_EQ(g_VectorSpriteCache.used, 0);
}

TEST_F(VectorCacheTest, ThePruneFractionIsClampedAndAZeroStepStillFreesOneByteAFrame) {
    VectorSpriteCache_SetPruneFraction(2.0f);
    EXPECT_EQ(g_VectorSpriteCache.pruneFraction, 1.0f);
    VectorSpriteCache_SetPruneFraction(-1.0f);
    EXPECT_EQ(g_VectorSpriteCache.pruneFraction, 0.0f);
    VectorSpriteCache_SetPruneAge(0);
    for (uint64_t n = 0; n < 3; ++n) Add(n, 10, 0);
    // A step of 1 byte frees one whole entry; the bytes freed beyond the step are owed.
    VectorSpriteCache_Prune(10);
    EXPECT_EQ(g_VectorSpriteCache.entryCount, 2);
    EXPECT_EQ(g_VectorSpriteCache.pruneBudget, 1 - (160 + 72));
    for (int64_t frame = 11; frame < 10 + 232; ++frame) VectorSpriteCache_Prune(frame);
    EXPECT_EQ(g_VectorSpriteCache.entryCount, 2);
    VectorSpriteCache_Prune(10 + 232);
    EXPECT_EQ(g_VectorSpriteCache.entryCount, 1);
}

TEST_F(VectorCacheTest, MakingRoomNeverFreesEntriesOfTheLastThreeFrames) {
    g_VectorSpriteCache.limit = 3 * (160 + 72);
    ASSERT_NE(Add(1, 10, 5), nullptr);
    ASSERT_NE(Add(2, 10, 6), nullptr);
    ASSERT_NE(Add(3, 10, 7), nullptr);
    EXPECT_EQ(Add(4, 10, 7), nullptr); // everything is recent
    ASSERT_NE(Add(4, 10, 8), nullptr); // frame 5's entry is old enough now
    EXPECT_EQ(index_.Find(Probe(1)), -1);
    EXPECT_EQ(g_VectorSpriteCache.entryCount, 3);
}

TEST(SWFGradientTest, ColoursBlendBetweenStopsAndHoldBeyondThem) {
    VectorFillStyle g;
    g.kind = VECTOR_FILL_GRADIENT;
    EXPECT_EQ(SWF_GradientColourAt(&g, 10), 0u);
    EXPECT_EQ(SWF_GradientColourAt(nullptr, 10), 0u);
    g.entries = {{0, 0xFF000000u}, {255, 0xFFFFFFFFu}};
    EXPECT_EQ(SWF_GradientColourAt(&g, 128), 0xFE7F7F7Fu); // (128 x 255 >> 8) + (128 x 0 >> 8) = 127
    g.entries = {{64, 0xFF0000FFu}, {64, 0xFF00FF00u}, {192, 0xFFFF0000u}};
    const struct {
        int32_t position;
        uint32_t colour;
    } cases[] = {
        {-5, 0xFF0000FFu}, {10, 0xFF0000FFu}, {64, 0xFF0000FFu}, {192, 0xFFFF0000u}, {400, 0xFFFF0000u}};
    for (const auto& c : cases) EXPECT_EQ(SWF_GradientColourAt(&g, c.position), c.colour) << c.position;
    // Stops out of order and out of range (a damaged record) blend without overflowing.
    g.entries = {{0, 0xFF000000u}, {INT32_MIN, 0xFFFFFFFFu}, {255, 0xFF0000FFu}};
    EXPECT_EQ(SWF_GradientColourAt(&g, 128), 0xFE0000FEu);
}

class SWFBitmapFillTest : public GfxTest {
protected:
    void SetUp() override { StartDisplay("null"); }
    void TearDown() override {
        for (int32_t p : pages_) TexturePage_Unload(p);
        GfxTest::TearDown();
    }
    // The item a decode gives (its page remembered for the tear-down).
    SWFItem Decode(int32_t kind, int32_t w, int32_t h, const std::vector<uint8_t>& data,
                   const std::vector<uint8_t>& alpha = {}, const std::vector<uint8_t>& palette = {}) {
        SWFItem item;
        SWF_DecodeBitmapFill(&item, kind, w, h, data.data(), data.size(), alpha.data(), alpha.size(),
                             palette.data(), palette.size(), nullptr, 0);
        if (item.page >= 0) pages_.push_back(item.page);
        return item;
    }
    std::vector<int32_t> pages_;
};

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& bytes) {
    uLongf size = compressBound(uLong(bytes.size()));
    std::vector<uint8_t> out(size);
    compress(out.data(), &size, bytes.data(), uLong(bytes.size()));
    out.resize(size);
    return out;
}

TEST_F(SWFBitmapFillTest, ColourMappedRowsArePaddedAndShortDataMakesNoTexture) {
    // 3 x 2 indices, rows of 4 bytes; the padding byte (index 3) must never be read as a pixel.
    const std::vector<uint8_t> indices = {0, 1, 2, 3, 2, 1, 0, 3};
    const std::vector<uint8_t> palette = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
    const SWFItem item = Decode(5, 3, 2, indices, {}, palette);
    ASSERT_GE(item.page, 0);
    EXPECT_EQ(item.width, 3);
    EXPECT_EQ(item.height, 2);
    const TexturePage* page = TexturePage_Find(item.page);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->texture, nullptr);
    ASSERT_NE(page->texture->pixels, nullptr);
    const uint32_t* texels = reinterpret_cast<const uint32_t*>(page->texture->pixels);
    const uint32_t expected[6] = {kRed, kGreen, kBlue, kBlue, kGreen, kRed};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(texels[(i / 3) * page->texture->width + i % 3], expected[i]) << i;

    const std::vector<uint8_t> opaque(2 * 2, 0x80);
    const std::vector<uint8_t> jpeg = fixtures::EncodeJpeg(2, 2, 3, std::vector<uint8_t>(2 * 2 * 3, 200));
    const struct {
        const char* what;
        int32_t kind, w, h;
        std::vector<uint8_t> data, alpha, palette;
        bool made;
    } cases[] = {
        {"indices one row short", 5, 3, 2, {0, 1, 2, 3}, {}, palette, false},
        {"an index past the palette", 8, 3, 2, {0, 1, 2, 3, 2, 1, 9, 3}, {}, palette, false},
        {"32-bit pixels", 6, 2, 1, std::vector<uint8_t>(8, 7), {}, {}, true},
        {"32-bit pixels one short", 9, 2, 2, std::vector<uint8_t>(12, 7), {}, {}, false},
        {"JPEG with its alpha", 2, 0, 0, jpeg, Deflate(opaque), {}, true},
        {"JPEG with too little alpha", 2, 0, 0, jpeg, Deflate({1, 2, 3}), {}, false},
        {"JPEG with damaged alpha", 2, 0, 0, jpeg, {1, 2, 3, 4}, {}, false},
        {"a kind past 9", 10, 2, 1, std::vector<uint8_t>(8, 7), {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decode(c.kind, c.w, c.h, c.data, c.alpha, c.palette).page >= 0, c.made);
    }
}

} // namespace
} // namespace gfx_test
