#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "base/random.h"

namespace {

TEST(Random, SeedFillsWordsFromTheShiftedCongruentialSequence) {
    EXPECT_EQ(Random_SetSeed(0), 0u);
    EXPECT_EQ(g_RandomState.words[0], 38u);  // 2531011 >> 16
    EXPECT_EQ(g_RandomState.words[1], 162u); // (38 * 214013 + 2531011) >> 16
    EXPECT_EQ(g_RandomState.index, 0u);
    Random_SetSeed(12345);
    EXPECT_EQ(g_RandomState.words[0], 40352u);
    EXPECT_EQ(g_RandomState.seed, 12345u);
}

TEST(Random, MaskedSeedKeepsTheLow31BitsUnshifted) {
    EXPECT_EQ(Random_SetSeedMasked(0), 0u);
    EXPECT_EQ(g_RandomState.words[0], 2531011u);
    EXPECT_EQ(g_RandomState.words[1], (2531011u * 214013u + 2531011u) & 0x7FFFFFFFu);
    EXPECT_EQ(g_RandomState.index, 0u);
    // A large seed: the product wraps at 32 bits before the mask.
    Random_SetSeedMasked(0xFFFFFFFFu);
    EXPECT_EQ(g_RandomState.words[0], (0xFFFFFFFFu * 214013u + 2531011u) & 0x7FFFFFFFu);
    EXPECT_EQ(g_RandomState.seed, 0xFFFFFFFFu);
    for (uint32_t word : g_RandomState.words) EXPECT_LT(word, 0x80000000u);
}

TEST(Random, RestoredSnapshotRepeatsTheDrawsAfterTheSave) {
    Random_SetSeed(2024);
    for (int i = 0; i < 37; ++i) WELL512_Next(); // the index somewhere inside the words
    RandomStateSnapshot snapshot;
    RandomState_Save(&snapshot);
    EXPECT_EQ(snapshot.index, g_RandomState.index);
    EXPECT_EQ(snapshot.seed, 2024u);
    uint32_t first[100];
    for (uint32_t& v : first) v = WELL512_Next();
    Random_SetSeedMasked(1); // anything in between
    RandomState_Restore(&snapshot);
    for (uint32_t v : first) ASSERT_EQ(WELL512_Next(), v);
    EXPECT_EQ(g_RandomState.seed, 2024u);
}

TEST(Random, Well512aFirstOutputs) {
    // Checked against a second, independent transcription of the published WELL512a.
    struct Case {
        uint32_t seed;
        uint32_t outputs[6];
    };
    const Case cases[] = {
        {0, {0xCF0C5FECu, 0xE6E40FCEu, 0x4D8D590Eu, 0xEE447205u, 0x8CA676E8u, 0x53EA9F82u}},
        {12345, {0x9F2E1BC8u, 0xEA6D9B00u, 0x3610B680u, 0x57740F7Fu, 0x855F164Bu, 0x7C933449u}},
    };
    for (const Case& c : cases) {
        Random_SetSeed(c.seed);
        for (uint32_t expected : c.outputs) EXPECT_EQ(WELL512_Next(), expected) << c.seed;
    }
    // The index walks backwards through the words: one step lands on word 15.
    Random_SetSeed(0);
    WELL512_Next();
    EXPECT_EQ(g_RandomState.index, 15u);
}

TEST(Random, IntStaysBelowTheMagnitudeOfEitherSign) {
    Random_SetSeed(7);
    for (int64_t n : {int64_t{6}, int64_t{-6}}) {
        std::set<int64_t> seen;
        for (int i = 0; i < 5000; ++i) {
            int64_t r = Random_Int(n);
            ASSERT_GE(r, 0);
            ASSERT_LE(r, 5);
            seen.insert(r);
        }
        EXPECT_EQ(seen.size(), 6u) << n; // every value turns up
    }
}

TEST(Random, IntOfZeroIsZeroAndExtremesStayInRange) {
    Random_SetSeed(1);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(Random_Int(0), 0);
    for (int i = 0; i < 100; ++i) {
        EXPECT_GE(Random_Int(INT64_MIN), 0);
        EXPECT_EQ(Random_Int(1), 0);
        EXPECT_EQ(Random_Int(-1), 0);
    }
}

TEST(Random, IntIsTheDrawModuloTheMagnitude) {
    Random_SetSeed(99);
    uint32_t draw = WELL512_Next();
    Random_SetSeed(99);
    EXPECT_EQ(Random_Int(-1000), static_cast<int64_t>(draw % 1000));
}

TEST(Random, RealScalesTheDrawByTwoToTheMinus32) {
    Random_SetSeed(5);
    uint32_t first = WELL512_Next();
    uint32_t second = WELL512_Next();
    Random_SetSeed(5);
    EXPECT_EQ(Random_Real(1.0), first / 4294967296.0);
    EXPECT_EQ(Random_Real(10.0), second / 4294967296.0 * 10.0);
    for (int i = 0; i < 1000; ++i) {
        double r = Random_Real(3.0);
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 3.0);
    }
}

TEST(Random, SameSeedRepeatsTheSequence) {
    Random_SetSeed(42);
    uint32_t a[8];
    for (uint32_t& v : a) v = WELL512_Next();
    Random_SetSeed(42);
    for (uint32_t v : a) EXPECT_EQ(WELL512_Next(), v);
}

} // namespace
