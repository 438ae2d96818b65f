// The vector sprite cache built-ins through their graphics rows: the settings at start, the
// fraction's clamp and single precision, the integer kinds of the results, max used across limit
// changes, and a shrinking limit that frees old entries and detaches the recent ones.
#include <cmath>

#include "draw/graphics_functions.h"
#include "gfx/vector_cache.h"
#include "runtime/calls_fixture.h"

namespace {

class VectorCacheFunctionsTest : public CallsTest {
protected:
    void SetUp() override {
        CallsTest::SetUp();
        GraphicsFunctions_Register();
        VectorSpriteCache_Reset();
        index.Init(16);
    }
    void TearDown() override {
        VectorSpriteCache_Reset();
        index.Free();
        CallsTest::TearDown();
    }

    // The built-in's result; `argument` is passed when given.
    RValue Call(const char* name, const RValue* argument = nullptr) {
        RValue copy = argument ? *argument : RValue{};
        RValue* arguments[] = {&copy};
        ScopedRValue result;
        Builtin_CallByIndex(nullptr, nullptr, result, argument ? 1 : 0, Function_Find(name), arguments);
        return result;
    }
    RValue Call(const char* name, double argument) {
        const RValue value = Number(argument);
        return Call(name, &value);
    }
    // A key of the shape's index with one entry of `bytes` vertex bytes, used in `frame`.
    VectorCacheEntry* AddEntry(int32_t bytes, int64_t frame) {
        g_VectorSpriteCache.frame = frame;
        auto* key = new VectorCacheKey;
        key->hashSource = uint64_t(++keys);
        key->values[0] = uint16_t(keys);
        index.Insert(key);
        return VectorSpriteCache_Add(key, nullptr, bytes / 16, 16, 1.0f);
    }

    VectorCacheIndex index;
    int keys = 0;
};

TEST_F(VectorCacheFunctionsTest, SettingsStartAtTheirDefaultsAndReadBackAsStored) {
    RValue limit = Call("vector_sprite_cache_get_limit");
    EXPECT_EQ(limit.kind, VALUE_INT32);
    EXPECT_EQ(limit.v32, 33554432);
    EXPECT_EQ(Call("vector_sprite_cache_get_prune_fraction").val, double(0.01f));
    EXPECT_EQ(Call("vector_sprite_cache_get_prune_age").v32, 1800);
    EXPECT_EQ(Call("vector_sprite_cache_get_used").v32, 0);
    EXPECT_EQ(Call("vector_sprite_cache_get_max_used").v32, 0);
    const RValue age = Call("vector_sprite_cache_get_oldest_entry_age");
    EXPECT_EQ(age.kind, VALUE_INT64);
    EXPECT_EQ(age.v64, -1);

    const struct {
        double given;
        double stored;
    } fractions[] = {{2, 1}, {-1, 0}, {0.3, double(0.3f)}, {NAN, 0}, {1e300, 1}};
    for (const auto& f : fractions) {
        Call("vector_sprite_cache_prune_fraction", f.given);
        EXPECT_EQ(Call("vector_sprite_cache_get_prune_fraction").val, f.stored) << f.given;
    }
    // A string of digits converts like a number.
    ScopedRValue text;
    RValue_SetString(&text, "600");
    Call("vector_sprite_cache_prune_age", &text);
    EXPECT_EQ(g_VectorSpriteCache.pruneAge, 600);
    Call("vector_sprite_cache_prune_age", -5);
    EXPECT_EQ(g_VectorSpriteCache.pruneAge, -5);
    EXPECT_EQ(Call("vector_sprite_cache_get_prune_age").v32, -5);
    // Only the low 32 bits of a wider age are read back.
    g_VectorSpriteCache.pruneAge = (int64_t(1) << 32) + 7;
    EXPECT_EQ(Call("vector_sprite_cache_get_prune_age").v32, 7);
}

TEST_F(VectorCacheFunctionsTest, MaxUsedSurvivesOnlyTheSameLimit) {
    AddEntry(928, 0);
    EXPECT_EQ(Call("vector_sprite_cache_get_used").v32, 1000);
    EXPECT_EQ(Call("vector_sprite_cache_get_max_used").v32, 1000);
    Call("vector_sprite_cache_limit", 33554432);
    EXPECT_EQ(Call("vector_sprite_cache_get_max_used").v32, 1000);
    Call("vector_sprite_cache_limit", 33554433);
    EXPECT_EQ(Call("vector_sprite_cache_get_max_used").v32, 0);
    EXPECT_EQ(Call("vector_sprite_cache_get_limit").v32, 33554433);
    EXPECT_EQ(Call("vector_sprite_cache_get_used").v32, 1000);
    g_VectorSpriteCache.frame = 25;
    EXPECT_EQ(Call("vector_sprite_cache_get_oldest_entry_age").v64, 25);
    // A negative limit is zero: every entry old enough goes.
    Call("vector_sprite_cache_limit", -10);
    EXPECT_EQ(Call("vector_sprite_cache_get_limit").v32, 0);
    EXPECT_EQ(Call("vector_sprite_cache_get_used").v32, 0);
    EXPECT_EQ(Call("vector_sprite_cache_get_oldest_entry_age").v64, -1);
}

TEST_F(VectorCacheFunctionsTest, ShrinkingFreesOldEntriesThenDetachesRecentOnesOldestFirst) {
    // Entries of 1000 bytes each (928 + 72): two old, three used in the last 3 frames of frame 100.
    VectorCacheEntry* entries[5];
    const int64_t used[] = {10, 20, 98, 99, 100};
    for (int i = 0; i < 5; ++i) entries[i] = AddEntry(928, used[i]);
    g_VectorSpriteCache.frame = 100;
    ASSERT_EQ(Call("vector_sprite_cache_get_used").v32, 5000);

    // 3500 over: the two old entries go, then the recent ones cover the rest by losing their keys.
    Call("vector_sprite_cache_limit", 1500);
    EXPECT_EQ(Call("vector_sprite_cache_get_limit").v32, 1500);
    EXPECT_EQ(Call("vector_sprite_cache_get_used").v32, 3000);
    EXPECT_EQ(g_VectorSpriteCache.head, entries[2]);
    EXPECT_EQ(entries[2]->key, nullptr);
    EXPECT_EQ(entries[3]->key, nullptr);
    EXPECT_NE(entries[4]->key, nullptr);
    EXPECT_EQ(index.count, 1);
    EXPECT_EQ(Call("vector_sprite_cache_get_oldest_entry_age").v64, 2);

    // Once they age, the frame's maintenance trims to the limit and records what is left.
    VectorSpriteCache_Prune(104);
    EXPECT_EQ(Call("vector_sprite_cache_get_used").v32, 1000);
    EXPECT_EQ(Call("vector_sprite_cache_get_max_used").v32, 1000);
    EXPECT_EQ(g_VectorSpriteCache.head, entries[4]);
}

} // namespace
