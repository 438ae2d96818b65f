// Sprite definitions of texture-group styles, written as JSON the way texturegroup_add receives
// them: frames and their defaults, boxes, masks, nine-slice, the sequence of messages and frame
// timing, and every message a faulty definition writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "draw/sprite_definition.h"
#include "gfx/nine_slice.h"
#include "gfx/sprite.h"
#include "gfx/texture_groups.h"
#include "gfx/tpage_entry.h"
#include "runtime/json_value.h"
#include "runtime/object_base.h"
#include "runtime/value.h"
#include "sequence/sequence.h"

namespace {

class SpriteDefinitionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Console_SetOutputHook([](const char* text) { Output() += text; });
        Output().clear();
        group_.textures = {7, 9};
    }
    void TearDown() override {
        Console_SetOutputHook(nullptr);
        RValue_Release(&value_);
        Sprite_FreeAll();
    }
    static std::string& Output() {
        static std::string text;
        return text;
    }
    // The JSON's value (a struct), kept until the test ends.
    const RValue* Parse(const char* json) {
        RValue_Release(&value_);
        EXPECT_TRUE(JsonParseToRValue(&value_, json)) << json;
        return &value_;
    }
    // A sprite built from one definition written as JSON.
    CSprite* Build(const char* json) {
        const int32_t index = SpriteDefinition_Build(&group_, "spr", Parse(json));
        return Sprite_Get(index);
    }
    static std::vector<int> MaskBytes(const CSprite* s, size_t mask = 0) {
        if (mask >= s->masks.size()) return {};
        const SpriteMask& m = s->masks[mask];
        return std::vector<int>(m.bits, m.bits + m.size);
    }

    TextureGroup group_;
    RValue value_ = {};
};

TEST_F(SpriteDefinitionTest, AFrameTakesTheSpriteSizeAndTheGroupFirstPage) {
    CSprite* s = Build(R"({"width": 32, "height": 32, "frames": [{}]})");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name, "spr");
    EXPECT_EQ(s->type, SPRITE_TYPE_BITMAP);
    ASSERT_EQ(s->frameCount, 1);
    ASSERT_EQ(s->frames.size(), 1u);
    const TPageEntry& e = *s->frames[0];
    EXPECT_EQ((std::vector<int>{e.sourceX, e.sourceY, e.sourceWidth, e.sourceHeight, e.targetX, e.targetY,
                                e.targetWidth, e.targetHeight, e.boundingWidth, e.boundingHeight, e.page}),
              (std::vector<int>{0, 0, 32, 32, 0, 0, 32, 32, 32, 32, 7}));
    EXPECT_EQ(s->ownsFrames, 1);
    EXPECT_EQ(s->ownedFrameCount, 1);
    EXPECT_EQ((std::vector<float>{s->bboxLeft, s->bboxTop, s->bboxRight, s->bboxBottom}),
              (std::vector<float>{0, 0, 31, 31}));
    EXPECT_EQ(s->collisionKind, SPRITE_COLLISION_BOX);
    EXPECT_EQ(s->sequence, nullptr);
    EXPECT_EQ(s->nineSlice, nullptr);
    EXPECT_FALSE(s->masksBuilt);
    EXPECT_EQ(Output(), "");
}

TEST_F(SpriteDefinitionTest, ScalarsAndFrameMembersLandInTheirFields) {
    CSprite* s = Build(R"({"width": 20, "height": 10, "xoffset": 4, "yoffset": 5, "frame_speed": 12.5,
        "frame_type": 1, "rotated_bounds": true, "bbox_left": 10, "bbox_right": 2, "bbox_top": 8,
        "frames": [{"x": 1, "y": 2, "w": 3, "h": 4, "x_offset": 5, "y_offset": 6, "crop_width": 7,
                    "crop_height": 8, "original_width": 9, "original_height": 10, "texture": 11},
                   3, {"tp": 1}, {"x": 40}]})");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ((std::vector<int>{s->width, s->height, s->xOrigin, s->yOrigin, s->playbackSpeedType,
                                s->collisionKind}),
              (std::vector<int>{20, 10, 4, 5, 1, SPRITE_COLLISION_ROTATED}));
    EXPECT_FLOAT_EQ(s->playbackSpeed, 12.5f);
    // Sides out of order are swapped after the defaults fill the rest (bottom 9 below top 8).
    EXPECT_EQ((std::vector<float>{s->bboxLeft, s->bboxTop, s->bboxRight, s->bboxBottom}),
              (std::vector<float>{2, 8, 10, 9}));
    // The number among the frames is no frame.
    ASSERT_EQ(s->frameCount, 3);
    const TPageEntry& a = *s->frames[0];
    EXPECT_EQ((std::vector<int>{a.sourceX, a.sourceY, a.sourceWidth, a.sourceHeight, a.targetX, a.targetY,
                                a.targetWidth, a.targetHeight, a.boundingWidth, a.boundingHeight, a.page}),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(s->frames[1]->page, 9); // "tp" 1: the group's second image
    EXPECT_EQ(s->frames[2]->sourceX, 40);
    EXPECT_EQ(s->frames[2]->page, 7);
    EXPECT_EQ(Output(), "");
}

TEST_F(SpriteDefinitionTest, FaultyMembersAreReportedAndSkipped) {
    struct Case {
        const char* json;
        const char* line;
    };
    const Case cases[] = {
        {R"({"frames": 1})", "sprite \"spr\" frames entry should be an array"},
        {R"({"nineslice": []})", "sprite \"spr\" nineslice entry should be a struct"},
        {R"({"messages": {}})", "sprite \"spr\" messages entry should be an array"},
        {R"({"frame_info": 2})", "sprite \"spr\" frame_info entry should be an array"},
        {R"({"collision_mask": 2})", "sprite \"spr\" collision_mask entry should be an array"},
        {R"({"collision_masks": "x"})", "sprite \"spr\" collision_masks entry should be an array"},
        {R"({"colour": 2})", "unknown sprite definition key \"colour\" for sprite \"spr\""},
        {R"({"frames": [{"z": 1}]})", "unknown frame definition key \"z\" for sprite \"spr\""},
        {R"({"nineslice": {"middle": 1}})", "unknown nineslice definition key \"middle\" for sprite \"spr\""},
        {R"({"messages": [{"text": "a"}]})",
         "unknown broadcast message definition key \"text\" for sprite \"spr\""},
        {R"({"frame_info": [{"speed": 1}]})",
         "unknown frame info definition key \"speed\" for sprite \"spr\""},
        {R"({"bbox_kind": 4, "width": 2, "height": 2})",
         "error unable to set a spine collision for sprite \"spr\""},
        // A page index past the group's images, and a mask that is no array, are refused alone.
        {R"({"width": 2, "frames": [{"tp": 2}]})",
         "sprite \"spr\" frame tp 2 is outside the 2 textures of its group"},
        {R"({"width": 8, "height": 1, "collision_masks": [[255], 3]})",
         "sprite \"spr\" collision_masks element 1 should be an array"},
    };
    for (const Case& c : cases) {
        Output().clear();
        CSprite* s = Build(c.json);
        ASSERT_NE(s, nullptr) << c.json;
        EXPECT_EQ(Output(), std::string(c.line) + "\n") << c.json;
        EXPECT_STREQ(g_pTextureGroupError, c.line);
    }
    // A refused page leaves the frame on the group's first image.
    const int32_t refused =
        SpriteDefinition_Build(&group_, "tp", Parse(R"({"width": 2, "frames": [{"tp": -1}]})"));
    ASSERT_NE(Sprite_Get(refused), nullptr);
    EXPECT_EQ(Sprite_Get(refused)->frames.at(0)->page, 7);

    Output().clear();
    EXPECT_EQ(SpriteDefinition_Build(&group_, "bad", Parse("[1]")), -1);
    EXPECT_EQ(Output(), "sprite definition for \"bad\" must be a struct\n");
}

TEST_F(SpriteDefinitionTest, MasksAreCopiedOrShapedOverTheBox) {
    struct Case {
        const char* json;
        std::vector<std::vector<int>> masks;
        const char* output;
    };
    const Case cases[] = {
        // No mask for kind 0: one empty mask and the count text.
        {R"({"width": 8, "height": 2, "bbox_kind": 0})",
         {{0, 0}},
         "error unexpected number of masks for sprite \"spr\" expected 1 got 0\n"},
        {R"({"width": 4, "height": 4, "bbox_kind": 2})", {{0x60, 0xF0, 0xF0, 0x60}}, ""},
        {R"({"width": 4, "height": 4, "bbox_kind": 3})", {{0x00, 0x60, 0x60, 0x00}}, ""},
        {R"({"width": 4, "height": 4, "bbox_kind": 1})", {{0, 0, 0, 0}}, ""},
        {R"({"width": 4, "height": 4, "bbox_kind": 7})", {{0, 0, 0, 0}}, ""},
        // A long array is cut with the size text, a short one fills the start; low bytes kept.
        {R"({"width": 16, "height": 1, "collision_mask": [1, 2, 259]})",
         {{1, 2}},
         "error unexpected size of mask 0 for sprite \"spr\" expected 2 got 3\n"},
        {R"({"width": 9, "height": 2, "collision_mask": [255]})", {{255, 0, 0, 0}}, ""},
        // Two masks or more: one per frame, the missing ones left empty with the count text.
        {R"({"width": 8, "height": 1, "frames": [{}, {}, {}], "collision_masks": [[1], [2]]})",
         {{1}, {2}, {0}},
         "error unexpected number of masks for sprite \"spr\" expected 3 got 2\n"},
        {R"({"width": 8, "height": 1, "frames": [{}], "collision_mask": [1], "collision_masks": [[2]]})",
         {{}},
         "error unexpected number of masks for sprite \"spr\" expected 1 got 2\n"},
    };
    for (const Case& c : cases) {
        Output().clear();
        CSprite* s = Build(c.json);
        ASSERT_NE(s, nullptr) << c.json;
        ASSERT_EQ(s->masks.size(), c.masks.size()) << c.json;
        EXPECT_TRUE(s->masksBuilt) << c.json;
        for (size_t m = 0; m < c.masks.size(); ++m) {
            if (!c.masks[m].empty()) EXPECT_EQ(MaskBytes(s, m), c.masks[m]) << c.json << " mask " << m;
        }
        EXPECT_EQ(Output(), c.output) << c.json;
    }
    // Without a kind and masks there is nothing to build.
    EXPECT_FALSE(Build(R"({"width": 4, "height": 4})")->masksBuilt);
}

TEST_F(SpriteDefinitionTest, AMaskTooLargeToHoldIsSkippedNotWrapped) {
    // 2^20 columns (2^17 bytes a row) by 2^23 rows: 2^40 bytes, which 32 bits would wrap to 0.
    Output().clear();
    CSprite* s = Build(R"({"bbox_kind": 2, "bbox_right": 1048575, "bbox_bottom": 8388607})");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->masks.empty());
    EXPECT_EQ(Output(), "error unexpected size of mask 0 for sprite \"spr\" expected 1099511627776 got 0\n");
}

TEST_F(SpriteDefinitionTest, NineSliceIsEnabledOnlyWhenGiven) {
    CSprite* s = Build(R"({"width": 30, "height": 30,
        "nineslice": {"left": 1, "top": 2, "right": 3, "tilemode_top": 1, "tilemode_centre": 4}})");
    ASSERT_NE(s->nineSlice, nullptr);
    const CNineSliceData& n = *s->nineSlice;
    EXPECT_TRUE(n.enabled);
    EXPECT_EQ((std::vector<int>{n.left, n.top, n.right, n.bottom}), (std::vector<int>{1, 2, 3, -1}));
    EXPECT_EQ((std::vector<int>(n.tileModes, n.tileModes + 5)), (std::vector<int>{0, 1, 0, 0, 4}));
}

// The keyframes of the sprite's sequence: messages as (frame, texts), the frames track as
// (frame, length, image index).
struct MessageKey {
    float frame;
    std::vector<std::string> texts;
    bool operator==(const MessageKey&) const = default;
};
struct FrameKey {
    float frame, length;
    int imageIndex;
    bool operator==(const FrameKey&) const = default;
};
std::vector<MessageKey> MessagesOf(const CSequence& sequence) {
    std::vector<MessageKey> keys;
    const CKeyFrameStore& store = *sequence.m_messageEventKeyframes;
    for (int32_t i = 0; i < store.GetKeyframeCount(); ++i) {
        const Keyframe* k = store.GetKeyframe(i);
        const auto* key = dynamic_cast<const CMessageEventKey*>(k->GetFirstChannel());
        keys.push_back({k->m_frame, key ? key->m_messages : std::vector<std::string>{"<none>"}});
    }
    return keys;
}
std::vector<FrameKey> FramesOf(const CSequence& sequence) {
    std::vector<FrameKey> keys;
    const CSequenceBaseTrack* track = sequence.m_firstTrack.get();
    if (!track || track->m_type != SEQUENCE_TRACK_SPRITE_FRAMES) return keys;
    const CKeyFrameStore& store = *track->GetKeyframeStore();
    for (int32_t i = 0; i < store.GetKeyframeCount(); ++i) {
        const Keyframe* k = store.GetKeyframe(i);
        const auto* key = dynamic_cast<const CSpriteFramesTrackKey*>(k->GetFirstChannel());
        keys.push_back({k->m_frame, k->m_length, key ? key->m_imageIndex : -99});
    }
    return keys;
}

TEST_F(SpriteDefinitionTest, MessagesGroupByAdjacentFramesAndTheFramesTrackFollows) {
    CSprite* s = Build(R"({"width": 4, "height": 4, "xoffset": 1, "yoffset": 2, "frame_speed": 15,
        "frames": [{}, {}, {}],
        "messages": [{"frame": 0, "message": "a"}, {"frame": 0, "message": "b"}, {"frame": 5, "message": "c"}]})");
    ASSERT_NE(s->sequence, nullptr);
    const CSequence& q = *s->sequence;
    EXPECT_EQ(q.m_loopmode, 1);
    EXPECT_EQ(
        (std::vector<float>{q.m_playbackSpeed, q.m_length, q.m_xorigin, q.m_yorigin, q.m_width, q.m_height}),
        (std::vector<float>{15, 3, 1, 2, 4, 4}));
    EXPECT_EQ(MessagesOf(q), (std::vector<MessageKey>{{0, {"a", "b"}}, {5, {"c"}}}));
    // Without frame timing: one key per frame, each one frame long.
    EXPECT_EQ(FramesOf(q), (std::vector<FrameKey>{{0, 1, 0}, {1, 1, 1}, {2, 1, 2}}));

    // Equal frames apart: the later run finds its position taken and is lost.
    s = Build(R"({"messages": [{"frame": 0, "message": "a"}, {"frame": 5, "message": "b"},
                               {"frame": 0, "message": "c"}]})");
    ASSERT_NE(s->sequence, nullptr);
    EXPECT_EQ(MessagesOf(*s->sequence), (std::vector<MessageKey>{{0, {"a"}}, {5, {"b"}}}));
    EXPECT_TRUE(FramesOf(*s->sequence).empty());
}

TEST_F(SpriteDefinitionTest, FrameInfoGivesOneKeyPerDefinition) {
    CSprite* s = Build(R"({"frames": [{}, {}], "frame_info": [
        {"frame": 0, "duration": 3, "image_index": 1}, {"frame": 3, "duration": 0.5, "image_index": 0},
        {"frame": 3, "duration": 9, "image_index": 7}]})");
    ASSERT_NE(s->sequence, nullptr);
    EXPECT_TRUE(MessagesOf(*s->sequence).empty());
    EXPECT_EQ(FramesOf(*s->sequence), (std::vector<FrameKey>{{0, 3, 1}, {3, 0.5f, 0}}));
}

TEST_F(SpriteDefinitionTest, TheSequenceIsKeptAliveAsLongAsItsSprite) {
    const int32_t index =
        SpriteDefinition_Build(&group_, "spr", Parse(R"({"messages": [{"frame": 0, "message": "a"}]})"));
    BRObjectBase* sequence = Sprite_Get(index)->sequence;
    ASSERT_NE(sequence, nullptr);
    EXPECT_TRUE(GlobalObjectContainer()->Contains(sequence));
    ASSERT_TRUE(Sprite_Delete(index));
    EXPECT_FALSE(GlobalObjectContainer()->Contains(sequence));
}

TEST_F(SpriteDefinitionTest, TheStyleBuildsItsSpritesAndRefusesOtherMembers) {
    TextureGroup group;
    group.textures = {4};
    EXPECT_TRUE(TextureGroupStyle_Parse(
        &group,
        Parse(
            R"({"sprites": {"spr_style_z": {"width": 1, "frames": [{}]}, "spr_style_y": {"width": 2}, "c": 5}})")));
    // In the order the struct's text form lists its members.
    ASSERT_EQ(group.sprites.size(), 2u);
    EXPECT_STREQ(Sprite_GetName(group.sprites[0]), "spr_style_z");
    EXPECT_STREQ(Sprite_GetName(group.sprites[1]), "spr_style_y");
    EXPECT_EQ(Output(), "sprite definition for \"c\" must be a struct\n");

    // A misspelt member fails the style, but the sprites are still built and listed.
    Output().clear();
    TextureGroup second;
    EXPECT_FALSE(
        TextureGroupStyle_Parse(&second, Parse(R"({"sprite": {}, "sprites": {"d": {"width": 3}}})")));
    ASSERT_EQ(second.sprites.size(), 1u);
    EXPECT_STREQ(Sprite_GetName(second.sprites[0]), "d");
    EXPECT_NE(Output().find("unknown texture group style key sprite\n"), std::string::npos);
    EXPECT_EQ(Sprite_Get(second.sprites[0])->frames.size(), 0u);

    // A style that is no struct, or a "sprites" that is none, defines nothing.
    TextureGroup third;
    EXPECT_TRUE(TextureGroupStyle_Parse(&third, Parse(R"({"sprites": 3})")));
    EXPECT_TRUE(TextureGroupStyle_Parse(&third, Parse("[]")));
    EXPECT_TRUE(third.sprites.empty());
}

} // namespace
