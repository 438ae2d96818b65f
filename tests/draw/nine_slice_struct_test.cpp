// The nine-slice struct as scripts reach it (member reads and writes, as compiled code makes them):
// its six properties with their conversions and index rules, and its attachment to a sprite with
// the collector off and on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "gfx/nine_slice.h"
#include "gfx/sprite.h"
#include "runtime/array.h"
#include "runtime/collector.h"
#include "runtime/object_table.h"
#include "runtime/script_exception.h"
#include "runtime/value.h"
#include "runtime/variable_access.h"
#include "runtime/variable_names.h"

namespace {

class NineSliceStructTest : public ::testing::Test {
protected:
    void SetUp() override {
        slices_ = new CNineSliceData;
        RValue_InitObject(&self_, slices_);
        Console_SetOutputHook([](const char* text) { Output() += text; });
        Output().clear();
    }
    void TearDown() override {
        Console_SetOutputHook(nullptr);
        RValue_Release(&self_);
        if (!GC_IsEnabled()) delete slices_;
    }
    static std::string& Output() {
        static std::string text;
        return text;
    }
    // a.name[index] as a script reads it -> the value, or the runtime error's text.
    std::string Read(const char* name, int32_t index, RValue* out) {
        try {
            RValue_GetMember(&self_, Variable_IdForName(name), index, out, false);
        } catch (const BRTXLException& e) {
            return e.message();
        }
        return "";
    }
    std::string Write(const char* name, int32_t index, const RValue& value) {
        try {
            RValue_SetMember(&self_, Variable_IdForName(name), index, &value);
        } catch (const BRTXLException& e) {
            return e.message();
        }
        return "";
    }
    static RValue Array(const std::vector<double>& items) {
        RValue v{};
        v.kind = VALUE_ARRAY;
        v.flags = 0;
        v.pArray = Array_Create();
        Array_SetLength(v.pArray, int32_t(items.size()));
        for (size_t i = 0; i < items.size(); ++i) RValue_InitReal(&v.pArray->items[i], items[i]);
        return v;
    }
    std::vector<int32_t> Modes() const { return {slices_->tileModes, slices_->tileModes + 5}; }

    CNineSliceData* slices_ = nullptr;
    RValue self_{};
};

constexpr int32_t kWhole = ARRAY_INDEX_WHOLE;

TEST_F(NineSliceStructTest, IsAKind20StructOfClassNineSlice) {
    EXPECT_EQ(slices_->m_objectKind, OBJECT_KIND_NINESLICE);
    EXPECT_STREQ(slices_->m_className, "NineSlice");
    ASSERT_NE(slices_->m_prototype, nullptr);
    EXPECT_STREQ(slices_->m_prototype->m_className, "NineSlicePrototype");
}

TEST_F(NineSliceStructTest, SizesAndEnabledReadAsRealsAndConvertOnWrite) {
    RValue text{};
    RValue_SetString(&text, "12");
    slices_->meshDirty = false;
    EXPECT_EQ(Write("left", kWhole, text), "");
    RValue_Release(&text);
    EXPECT_EQ(slices_->left, 12);
    EXPECT_TRUE(slices_->meshDirty);

    RValue yes{};
    RValue_InitReal(&yes, 3.0);
    slices_->meshDirty = false;
    EXPECT_EQ(Write("enabled", kWhole, yes), "");
    EXPECT_TRUE(slices_->enabled);
    EXPECT_FALSE(slices_->meshDirty);
    RValue out{};
    EXPECT_EQ(Read("enabled", kWhole, &out), "");
    EXPECT_EQ(out.kind, VALUE_REAL);
    EXPECT_EQ(out.val, 1.0);
    EXPECT_EQ(Read("left", kWhole, &out), "");
    EXPECT_EQ(out.val, 12.0);

    for (const char* name : {"left", "top", "right", "bottom", "enabled"}) {
        EXPECT_EQ(Read(name, 0, &out), "trying to index a property which is not an array") << name;
        EXPECT_EQ(Write(name, 1, yes), "trying to index a property which is not an array") << name;
    }
    EXPECT_EQ(slices_->left, 12);
    RValue_Release(&out);
}

TEST_F(NineSliceStructTest, TileModesAsAWholeArrayOrByIndex) {
    const struct {
        std::vector<double> modes;
        std::string error;
        std::vector<int32_t> stored;
        int warnings;
    } cases[] = {
        {{1, 1, 1, 1, 2, 9}, "", {1, 1, 1, 1, 2}, 0},
        {{0, 7, 0, 0, 0}, "", {0, 0, 0, 0, 0}, 1},
        {{0, 1},
         "Array passed to tilemode property is too small - should have 5 elements",
         {3, 3, 3, 3, 3},
         0},
    };
    for (const auto& c : cases) {
        for (int32_t& m : slices_->tileModes) m = 3;
        Output().clear();
        RValue array = Array(c.modes);
        EXPECT_EQ(Write("tilemode", kWhole, array), c.error);
        RValue_Release(&array);
        EXPECT_EQ(Modes(), c.stored);
        const std::string warning =
            "Invalid mode (7) passed to tilemode property in nineslice, defaulting to stretch mode\n";
        EXPECT_EQ(Output() == warning, c.warnings == 1) << Output();
    }
    // A value that is not an array changes nothing, silently.
    RValue number{};
    RValue_InitReal(&number, 2);
    EXPECT_EQ(Write("tilemode", kWhole, number), "");
    EXPECT_EQ(Modes(), (std::vector<int32_t>{3, 3, 3, 3, 3}));

    // By index: stored unchecked; indices outside 0..4 are refused.
    RValue nine{};
    RValue_InitReal(&nine, 9);
    EXPECT_EQ(Write("tilemode", 4, nine), "");
    EXPECT_EQ(slices_->tileModes[4], 9);
    for (int32_t index : {5, -1}) {
        const std::string error =
            "trying to access index " + std::to_string(index) + " from an array with 5 elements";
        EXPECT_EQ(Write("tilemode", index, nine), error);
        RValue out{};
        EXPECT_EQ(Read("tilemode", index, &out), error);
        RValue_Release(&out);
    }
    RValue whole{};
    EXPECT_EQ(Read("tilemode", kWhole, &whole), "");
    ASSERT_EQ(whole.kind, VALUE_ARRAY);
    ASSERT_EQ(whole.pArray->length, 5);
    EXPECT_EQ(whole.pArray->items[4].val, 9.0);
    RValue_Release(&whole);
}

TEST_F(NineSliceStructTest, ASpriteOwnsItsStructWithTheCollectorOffAndKeepsAProxyWithItOn) {
    const bool wasOn = GC_IsEnabled();
    GC_SetEnabled(false);
    {
        CSprite sprite;
        auto* owned = new CNineSliceData;
        sprite.SetNineSlice(owned);
        EXPECT_EQ(sprite.gcProxy, nullptr);
        sprite.SetNineSlice(owned); // the same struct again stays
        EXPECT_EQ(sprite.nineSlice, owned);
    } // the sprite deletes it

    GC_SetEnabled(true);
    {
        CSprite sprite;
        auto* kept = new CNineSliceData;
        sprite.SetNineSlice(kept);
        ASSERT_NE(sprite.gcProxy, nullptr);
        EXPECT_EQ(sprite.gcProxy->m_objectKind, OBJECT_KIND_CONTAINER);
        EXPECT_EQ(sprite.gcProxy->sprite, &sprite);
        Sprite_GCProxy* proxy = sprite.gcProxy;
        sprite.SetNineSlice(nullptr);
        EXPECT_EQ(sprite.gcProxy, nullptr);
        EXPECT_EQ(proxy->sprite, nullptr);
    }
    GC_SetEnabled(wasOn);
}

} // namespace
