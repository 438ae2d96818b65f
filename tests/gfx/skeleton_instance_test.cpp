// Skeleton instances: posing from frames (repeats, wraps, stepping back, jumps), the rotated
// bounds and the collision tests on them, Animation Update and animation events, tracks, mixes,
// skins and slots.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gfx/skeleton_instance.h"
#include "gfx/skeleton_skin.h"
#include "gfx/skeleton_sprite.h"
#include "gfx/sprite.h"
#include "gfx/texture_pages.h"
#include "gfx/tpage_entry.h"
#include "gfx_fixture.h"
#include "image_fixtures.h"
#include "io/ds_list.h"
#include "io/ds_map.h"
#include "platform/skeleton/animation_state.h"
#include "platform/skeleton/atlas.h"
#include "platform/skeleton/attachment.h"
#include "platform/skeleton/color.h"
#include "platform/skeleton/skeleton.h"
#include "platform/skeleton/skeleton_bounds.h"
#include "platform/skeleton/skin.h"
#include "platform/skeleton_fixture.h"
#include "runtime/collector_fixture.h"
#include "runtime/object_base.h"
#include "runtime/value.h"

namespace {

using datafile::SkeletonDef;

// A root bone with a 10 x 20 bounding box centred on it (slot "box"), a white slot and a red
// slot; "walk" (1 s, looping by default) fires "hit" at 0.5 s, "jump" lasts 1.5 s.
SkeletonDef BoxSkeleton(bool withBox = true) {
    SkeletonDef s;
    s.bones = {{.name = "root"}, {.name = "arm", .parent = "root", .x = 4, .y = 3}};
    s.slots = {{.name = "box", .bone = "root", .attachment = withBox ? "box" : ""},
               {.name = "white", .bone = "arm"},
               {.name = "red", .bone = "arm", .color = 0xFF0000FF}};
    datafile::SkeletonAttachmentDef box{.slot = "box", .name = "box", .type = "boundingbox"};
    box.vertices = {-5, -10, 5, -10, 5, 10, -5, 10};
    s.skins = {{.name = "default", .attachments = {box}}, {.name = "alt", .attachments = {box}}};
    s.events = {{.name = "hit", .intValue = 7, .floatValue = 0.5f, .stringValue = "ouch"}};
    datafile::SkeletonAnimationDef walk{.name = "walk"};
    walk.timelines = {
        {.type = "rotate", .target = "arm", .keys = {{.time = 0, .angle = 0}, {.time = 1, .angle = 90}}}};
    walk.events = {{.time = 0.5f, .name = "hit"}};
    datafile::SkeletonAnimationDef jump{.name = "jump"};
    jump.timelines = {{.type = "translate", .target = "arm", .keys = {{.time = 0}, {.time = 1.5f, .x = 3}}}};
    s.animations = {walk, jump};
    return s;
}

class SkeletonInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = g_SkeletonInstanceHooks;
        g_SkeletonInstanceHooks = SkeletonInstanceHooks{};
        g_SkeletonInstanceHooks.gameFps = [] { return s_fps; };
        s_fps = 60;
        sprite_.playbackSpeed = 30; // frames per second: a 1 s animation is 30 frames
        sprite_.playbackSpeedType = SPRITE_SPEED_PER_SECOND;
    }
    void TearDown() override {
        g_SkeletonInstanceHooks = saved_;
        g_SkeletonCurrentInstance = nullptr;
    }
    std::unique_ptr<CSkeletonInstance> Make(bool withBox = true) {
        loaded_.push_back(
            skeleton_test::Load(datafile::AtlasText({}), datafile::SkeletonJsonText(BoxSkeleton(withBox))));
        EXPECT_TRUE(loaded_.back().data) << loaded_.back().error;
        return std::unique_ptr<CSkeletonInstance>(CSkeletonInstance_Init(loaded_.back().data.get()));
    }
    float TrackTime(const CSkeletonInstance& s) { return s.GetAnimationState()->GetCurrent(0)->trackTime; }
    bool Pose(CSkeletonInstance& s, float frame, float angle = 0) {
        return s.Update(frame, 1, 1, angle, nullptr, &sprite_);
    }

    static inline double s_fps = 60;
    static inline CSprite* s_sprite = nullptr;
    SkeletonInstanceHooks saved_;
    std::vector<skeleton_test::Loaded> loaded_; // every skeleton made lives to the test's end
    CSprite sprite_;
};

TEST_F(SkeletonInstanceTest, PosingFollowsFramesWithWrapsStepsBackAndJumps) {
    auto s = Make();
    EXPECT_EQ(s->GetTrackAnimationName(0), "walk");
    EXPECT_FLOAT_EQ(s->GetTrackDurationFrames(&sprite_, 0), 30);
    EXPECT_TRUE(Pose(*s, 29)); // from 0: a jump of more than half the animation
    EXPECT_EQ(s->GetDirection(), 0);
    EXPECT_FALSE(Pose(*s, 29)) << "the same frame, scale and angle poses nothing";
    const float before = TrackTime(*s);
    Pose(*s, 28);
    Pose(*s, 29);
    EXPECT_EQ(s->GetDirection(), 1);
    Pose(*s, 1); // forward wrap: 29 -> 31
    EXPECT_NEAR(TrackTime(*s) - before, 2 / 30.0f, 1e-5f);
    EXPECT_FLOAT_EQ(s->GetFrame(), 1);

    auto back = Make();
    Pose(*back, 25); // jumps: no direction, so the next step back is not taken as a wrap
    Pose(*back, 10);
    EXPECT_EQ(back->GetDirection(), 0);
    const float at10 = TrackTime(*back);
    Pose(*back, 5);
    EXPECT_NEAR(at10 - TrackTime(*back), 5 / 30.0f, 1e-5f);
    EXPECT_EQ(back->GetDirection(), -1);

    auto once = Make();
    once->SetAnimation("jump", false, nullptr); // 45 frames
    Pose(*once, 30);
    once->GetAnimationState()->GetCurrent(0)->trackTime = 0.05f;
    Pose(*once, 25); // back by 5 frames from 0.05 s
    EXPECT_EQ(TrackTime(*once), 0) << "a track that does not loop stops at its start";
}

TEST_F(SkeletonInstanceTest, AZeroPlaybackSpeedAdvancesNothing) {
    auto s = Make();
    sprite_.playbackSpeed = 0;
    Pose(*s, 3);
    Pose(*s, 10);
    EXPECT_EQ(TrackTime(*s), 0);
}

TEST_F(SkeletonInstanceTest, RotatedBoundsAndCollisionTests) {
    auto s = Make();
    SpriteBox box;
    ASSERT_TRUE(s->GetBoundingBox(&box, 100, 50, 0, 1, 1, 90, &sprite_));
    EXPECT_NEAR(box.right - box.left, 20, 1e-4);
    EXPECT_NEAR(box.bottom - box.top, 10, 1e-4);
    EXPECT_NEAR(box.left, 90, 1e-4);
    EXPECT_NEAR(box.top, 45, 1e-4);

    struct Case {
        const char* what;
        bool hit;
        bool (*test)(CSkeletonInstance&, const CSprite*);
    };
    // Unrotated at (100, 50): the box covers x 95..105, y 40..60.
    const Case cases[] = {
        {"point inside", true,
         [](CSkeletonInstance& k, const CSprite* p) {
             return k.CollidePoint(p, 0, 100, 50, 1, 1, 0, 102, 58);
         }},
        {"point outside", false,
         [](CSkeletonInstance& k, const CSprite* p) {
             return k.CollidePoint(p, 0, 100, 50, 1, 1, 0, 107, 50);
         }},
        {"point turned into the box", true,
         [](CSkeletonInstance& k, const CSprite* p) {
             return k.CollidePoint(p, 0, 100, 50, 1, 1, 90, 108, 50);
         }},
        {"line across", true,
         [](CSkeletonInstance& k, const CSprite* p) {
             return k.CollideLine(p, 0, 100, 50, 1, 1, 0, 80, 50, 120, 50);
         }},
        {"line beside", false,
         [](CSkeletonInstance& k, const CSprite* p) {
             return k.CollideLine(p, 0, 100, 50, 1, 1, 0, 80, 70, 120, 70);
         }},
        {"rectangle over an edge", true,
         [](CSkeletonInstance& k, const CSprite* p) {
             return k.CollideRectangle(p, 0, 100, 50, 1, 1, 0, 103, 30, 110, 45);
         }},
        {"rectangle apart", false,
         [](CSkeletonInstance& k, const CSprite* p) {
             return k.CollideRectangle(p, 0, 100, 50, 1, 1, 0, 110, 30, 120, 45);
         }},
        {"ellipse over the box", true,
         [](CSkeletonInstance& k, const CSprite* p) {
             return k.CollideEllipse(p, 0, 100, 50, 1, 1, 0, 96, 45, 104, 55);
         }},
        {"ellipse whose corner only reaches the box", false,
         [](CSkeletonInstance& k, const CSprite* p) {
             return k.CollideEllipse(p, 0, 100, 50, 1, 1, 0, 104, 59, 114, 69);
         }},
        {"ellipse of zero width", false,
         [](CSkeletonInstance& k, const CSprite* p) {
             return k.CollideEllipse(p, 0, 100, 50, 1, 1, 0, 100, 45, 100, 55);
         }},
        {"turned ellipse", true,
         [](CSkeletonInstance& k, const CSprite* p) {
             return k.CollideEllipse(p, 0, 100, 50, 1, 1, 90, 106, 48, 110, 52);
         }},
    };
    for (const Case& c : cases) EXPECT_EQ(c.test(*s, &sprite_), c.hit) << c.what;

    auto other = Make();
    Pose(*other, 0);
    Pose(*s, 0);
    EXPECT_TRUE(s->CollideSkeleton(100, 50, *other, 108, 50));
    EXPECT_FALSE(s->CollideSkeleton(100, 50, *other, 111, 50));

    auto bare = Make(false);
    EXPECT_FALSE(bare->CollidePoint(&sprite_, 0, 100, 50, 1, 1, 0, 100, 50));
    EXPECT_FALSE(bare->GetBoundingBox(&box, 100, 50, 0, 1, 1, 0, &sprite_));
    EXPECT_EQ(bare->GetNumBounds(), 0);
}

struct Heard {
    int32_t subtype;
    std::string name, text;
    double track, integer, real;
    int32_t map;
};
std::vector<Heard> g_heard;
int32_t g_eventMap = -1;

std::string MapText(int32_t map, const char* key) {
    ScopedRValue v;
    DsMap_FindValue(map, key, &v);
    const char* text = v.kind == VALUE_STRING ? RValue_GetCString(&v) : nullptr;
    return text ? text : "";
}
double MapReal(int32_t map, const char* key) {
    ScopedRValue v;
    DsMap_FindValue(map, key, &v);
    return v.val;
}

TEST_F(SkeletonInstanceTest, AnimationUpdateAndEventsReachTheInstance) {
    g_heard.clear();
    g_SkeletonInstanceHooks.setEventDataMap = [](int32_t map) { g_eventMap = map; };
    g_SkeletonInstanceHooks.performOtherEvent = [](BRObjectBase*, int32_t subtype) {
        Heard h{subtype, "", "", 0, 0, 0, g_eventMap};
        if (subtype == kOtherAnimationEvent) {
            h.name = MapText(g_eventMap, "name");
            h.text = MapText(g_eventMap, "string");
            h.track = MapReal(g_eventMap, "track");
            h.integer = MapReal(g_eventMap, "integer");
            h.real = MapReal(g_eventMap, "float");
        }
        g_heard.push_back(h);
    };
    auto s = Make();
    BRObjectBase instance(0, VALUE_UNSET);
    instance.m_objectKind = OBJECT_KIND_INSTANCE;
    g_SkeletonCurrentInstance = &instance;
    s->Update(10, 1, 1, 0, &instance, &sprite_);
    s->Update(10, 1, 1, 0, &instance, &sprite_);
    ASSERT_EQ(g_heard.size(), 2u);
    EXPECT_EQ(g_heard[1].subtype, kOtherAnimationUpdate) << "an unchanged pose still raises Animation Update";
    g_heard.clear();
    s->Update(20, 1, 1, 0, &instance, &sprite_); // passes 0.5 s
    ASSERT_EQ(g_heard.size(), 2u);
    EXPECT_EQ(g_heard[0].subtype, kOtherAnimationEvent);
    EXPECT_EQ(g_heard[0].name, "hit");
    EXPECT_EQ(g_heard[0].text, "ouch");
    EXPECT_EQ(g_heard[0].track, 0);
    EXPECT_EQ(g_heard[0].integer, 7);
    EXPECT_FLOAT_EQ(g_heard[0].real, 0.5f);
    EXPECT_EQ(g_heard[1].subtype, kOtherAnimationUpdate);
    EXPECT_EQ(g_eventMap, -1) << "event_data reads -1 after the event";
    EXPECT_FALSE(DsMap_Exists(g_heard[0].map)) << "the event's map is destroyed";

    // Posing for the instance: its frame and transform through the hooks, events to it while
    // posing, and no Animation Update.
    g_SkeletonCurrentInstance = nullptr;
    g_heard.clear();
    auto own = Make();
    g_SkeletonInstanceHooks.spriteOf = [](BRObjectBase*) { return s_sprite; };
    s_sprite = &sprite_;
    g_SkeletonInstanceHooks.takeFrameOf = [](BRObjectBase*) { return 20.0f; };
    g_SkeletonInstanceHooks.transformOf = [](BRObjectBase*, float* sx, float* sy, float* a) {
        *sx = 2, *sy = 3, *a = 45;
    };
    EXPECT_TRUE(own->UpdateForInstance(&instance));
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].subtype, kOtherAnimationEvent);
    EXPECT_FLOAT_EQ(own->GetFrame(), 20);
    EXPECT_FLOAT_EQ(own->GetAngle(), 45);
    EXPECT_FLOAT_EQ(own->GetSkeleton()->scaleY, 3);
    EXPECT_EQ(g_SkeletonCurrentInstance, nullptr) << "the current instance is put back";

    g_heard.clear();
    auto quiet = Make();
    quiet->Update(20, 1, 1, 0, nullptr, &sprite_);
    EXPECT_TRUE(g_heard.empty()) << "no current instance: nobody hears events";
}

TEST_F(SkeletonInstanceTest, AnimationsTracksAndMixes) {
    auto s = Make();
    Pose(*s, 12);
    EXPECT_FALSE(s->SetAnimation("missing", true, nullptr));
    EXPECT_EQ(s->GetTrackAnimationName(0), "walk");
    EXPECT_FLOAT_EQ(s->GetFrame(), 12);

    EXPECT_FALSE(s->SetAnimation("jump", true, nullptr)) << "no mix time: starts at once";
    EXPECT_FLOAT_EQ(s->GetFrame(), 0);
    Pose(*s, 12);
    s->SetMix("jump", "walk", 0.25f);
    EXPECT_TRUE(s->SetAnimation("walk", true, nullptr)) << "mixes in";
    EXPECT_FLOAT_EQ(s->GetFrame(), 12);

    EXPECT_EQ(s->GetAnimationFrames("jump"), 90);
    EXPECT_FLOAT_EQ(s->GetAnimationDuration("jump"), 1.5f);
    EXPECT_EQ(s->GetAnimationFrames("missing"), 0);

    auto t = Make(); // "walk": 1 s, 60 frames at 60 fps
    s_fps = 30;
    t->SetTrackFrame(0, 45);
    EXPECT_NEAR(t->GetTrackFrame(0), 15, 1e-4);
    s_fps = 0.5; // under 1 frame per second there is no frame to map
    t->SetTrackFrame(0, 10);
    EXPECT_EQ(t->GetTrackFrame(0), 0);
    s_fps = 30;
    EXPECT_NEAR(t->GetTrackFrame(0), 15, 1e-4) << "the track time is kept";

    EXPECT_FALSE(t->SetAnimationExt("jump", 1, false, nullptr));
    EXPECT_EQ(t->GetTrackAnimationName(1), "jump");
    EXPECT_FALSE(t->IsTrackLooping(1));
    EXPECT_TRUE(t->IsTrackLooping(0));
    t->GetAnimationState()->GetCurrent(1)->trackTime = 1.5f;
    EXPECT_TRUE(t->IsTrackFinished(1));
    t->ClearTrack(1, false, 0);
    EXPECT_EQ(t->GetTrackAnimationName(1), "");
    t->ClearTrack(7, false, 0); // beyond the tracks: nothing
}

TEST_F(SkeletonInstanceTest, SkinsAndSlots) {
    auto s = Make();
    EXPECT_EQ(s->GetSkinName(), "default");
    s->SetSkinByName("alt");
    EXPECT_EQ(s->GetSkinName(), "alt");
    s->SetSkinByName(nullptr);
    EXPECT_EQ(s->GetSkinName(), "default");

    EXPECT_EQ(static_cast<uint32_t>(s->GetSlotColour("white")), 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<uint32_t>(s->GetSlotColour("red")), 0xFF0000FFu);
    EXPECT_EQ(s->GetSlotColour("missing"), -1);
    s->SetSlotAlpha("red", 0.5f);
    s->SetSlotColour("red", 0x00FF00);
    EXPECT_EQ(static_cast<uint32_t>(s->GetSlotColour("red")), 0xFF00FF00u);
    EXPECT_FLOAT_EQ(s->GetSlotAlpha("red"), 0.5f);
    EXPECT_FLOAT_EQ(s->GetSlotAlpha("missing"), 1);
    s->ResetSlotsToSetupPose();
    EXPECT_EQ(static_cast<uint32_t>(s->GetSlotColour("red")), 0xFF0000FFu);
}

TEST_F(SkeletonInstanceTest, CopiesTakeAnimationSkinMixesAndPose) {
    auto s = Make();
    s->SetSkinByName("alt");
    s->SetAnimation("jump", true, nullptr);
    s->SetMix("jump", "walk", 0.3f);
    Pose(*s, 12, 30);
    ASSERT_TRUE(
        s->CreateAttachment("patch", "page", -1, 8, 8, 0, 0, 1, 1, 2, 3, 1, 1, 0, skel::Color{}, false));
    s->SetAttachment("white", "patch", true);
    std::unique_ptr<CSkeletonInstance> copy(CSkeletonInstance_Init(loaded_.back().data.get()));
    copy->CopyFrom(*s);
    skel::Attachment* patch = copy->FindAttachment("white", "patch", true);
    ASSERT_NE(patch, nullptr) << "run-time attachments are made again";
    EXPECT_NE(patch, s->FindAttachment("white", "patch", true));
    EXPECT_EQ(copy->GetSkeleton()->FindSlot("white")->attachment, patch);
    EXPECT_EQ(copy->GetTrackAnimationName(0), "jump");
    EXPECT_EQ(copy->GetSkinName(), "alt");
    EXPECT_FLOAT_EQ(copy->GetFrame(), 12);
    EXPECT_FLOAT_EQ(copy->GetAngle(), 30);
    EXPECT_EQ(copy->GetDirection(), 0);
    EXPECT_TRUE(copy->SetAnimation("walk", true, nullptr)) << "the mix time came along";
}

TEST_F(SkeletonInstanceTest, CopiesReportSlotsTheyCannotSet) {
    auto source = Make();
    fixtures::ConsoleCapture console;
    std::unique_ptr<CSkeletonInstance> invalid(
        CSkeletonInstance_Init(static_cast<skel::SkeletonData*>(nullptr)));
    invalid->CopyFrom(*source);
    EXPECT_TRUE(
        console.Has("Skeleton instance invalid - attempting to set attachment \"box\" on slot \"box\"\n"));
    EXPECT_TRUE(
        console.Has("Skeleton instance invalid - attempting to set attachment \"\" on slot \"red\"\n"));

    SkeletonDef def = BoxSkeleton();
    def.skins.erase(def.skins.begin()); // no default skin: skeletons start without one
    loaded_.push_back(skeleton_test::Load(datafile::AtlasText({}), datafile::SkeletonJsonText(def)));
    ASSERT_TRUE(loaded_.back().data) << loaded_.back().error;
    std::unique_ptr<CSkeletonInstance> bare(CSkeletonInstance_Init(loaded_.back().data.get()));
    std::unique_ptr<CSkeletonInstance> copy(CSkeletonInstance_Init(loaded_.back().data.get()));
    copy->CopyFrom(*bare);
    EXPECT_TRUE(
        console.Has("Skeleton instance has no skin set so cannot set attachment \"\" on slot \"white\"\n"));
}

TEST_F(SkeletonInstanceTest, RunTimeAttachmentsAndBoneState) {
    auto s = Make();
    const skel::Color white;
    ASSERT_TRUE(s->CreateAttachment("patch", "page", -1, 8, 8, 0, 0, 1, 1, 0, 0, 1, 1, 0, white, false));
    s->SetAttachment("white", "patch", false);
    EXPECT_EQ(s->GetAttachmentName("white"), "patch");
    EXPECT_ANY_THROW(s->CreateAttachment("patch", "page", -1, 4, 4, 0, 0, 1, 1, 0, 0, 1, 1, 0, white, false));
    skel::Attachment* before = s->FindAttachment("white", "patch", true);
    ASSERT_TRUE(s->CreateAttachment("patch", "page", -1, 4, 4, 0, 0, 1, 1, 0, 0, 1, 1, 0, white, true));
    skel::Attachment* after = s->FindAttachment("white", "patch", true);
    EXPECT_NE(before, after);
    EXPECT_EQ(s->GetSkeleton()->FindSlot("white")->attachment, after) << "slots show the replacement";
    EXPECT_TRUE(s->DestroyAttachment("patch"));
    EXPECT_EQ(s->GetAttachmentName("white"), "");
    EXPECT_FALSE(s->DestroyAttachment("patch"));

    Pose(*s, 0);
    const int32_t map = CreateDsMap(1, "angle", 30.0, nullptr);
    EXPECT_TRUE(s->SetBoneState(100, 50, 0, "arm", map));
    skel::Bone* arm = s->GetSkeleton()->FindBone("arm");
    EXPECT_FLOAT_EQ(arm->rotation, 30);
    EXPECT_FLOAT_EQ(arm->x, 4) << "only the angle given: the position stays";
    EXPECT_FLOAT_EQ(arm->y, 3);
    EXPECT_TRUE(s->GetBoneState(100, 50, 0, "arm", map));
    EXPECT_DOUBLE_EQ(MapReal(map, "worldX"), 104);
    EXPECT_DOUBLE_EQ(MapReal(map, "worldY"), 47) << "y down: the data's y 3 is 3 up the room";
    EXPECT_EQ(MapText(map, "parent"), "root");
    EXPECT_FALSE(s->GetBoneState(100, 50, 0, "missing", map));
    DestroyDsMap(map);
}

TEST_F(SkeletonInstanceTest, EventFramesSlotListsAndBounds) {
    auto s = Make();
    EXPECT_EQ(s->GetEventFrames("walk", "hit"), std::vector<float>{30}); // 0.5 s at 60 fps
    EXPECT_TRUE(s->GetEventFrames("walk", "miss").empty());
    EXPECT_TRUE(s->GetEventFrames("jump", "hit").empty()) << "no event timeline";
    EXPECT_TRUE(s->GetEventFrames("missing", "hit").empty());

    const int32_t list = DsList_Create();
    s->ListSlotState(list);
    ASSERT_EQ(DsList_Size(list), 3);
    ScopedRValue first;
    DsList_FindValue(list, 0, &first);
    EXPECT_EQ(MapText(static_cast<int32_t>(first.val), "attachment"), "box");
    ScopedRValue second;
    DsList_FindValue(list, 1, &second);
    EXPECT_EQ(MapText(static_cast<int32_t>(second.val), "attachment"), "(none)");
    EXPECT_EQ(MapText(static_cast<int32_t>(second.val), "bone"), "arm");
    DsList_Destroy(list);

    Pose(*s, 0, 90);
    std::string name;
    std::vector<float> points;
    ASSERT_TRUE(s->GetBounds(0, &name, &points));
    EXPECT_EQ(name, "box");
    EXPECT_EQ(points.size(), 8u);
    EXPECT_FALSE(s->GetBounds(1, &name, &points));
}

// Skins made by scripts are collected objects: held skeletons keep them alive.
class SkeletonSkinTest : public CollectorTest {
protected:
    std::unique_ptr<CSkeletonInstance> Make() {
        return std::unique_ptr<CSkeletonInstance>(CSkeletonInstance_Init(loaded_.data.get()));
    }
    skeleton_test::Loaded loaded_ =
        skeleton_test::Load(datafile::AtlasText({}), datafile::SkeletonJsonText(BoxSkeleton()));
};

TEST_F(SkeletonSkinTest, ASkinObjectLivesWhileASkeletonHoldsItAndIsCollectedAfter) {
    ASSERT_TRUE(loaded_.data) << loaded_.error;
    auto s = Make();
    fixtures::ConsoleCapture console;
    const char* names[] = {"alt", "missing"};
    CSkeletonSkin* skin = s->CreateSkin("mixed", names, 2);
    ASSERT_NE(skin, nullptr);
    EXPECT_TRUE(console.Has("Skin missing not found in skeleton\n"));
    EXPECT_EQ(skin->m_objectKind, OBJECT_KIND_SKELETON_SKIN);
    EXPECT_EQ(skin->GetRefCount(), 0);
    skel::Attachment* box = skin->GetSkin()->GetAttachment(0, "box");
    ASSERT_NE(box, nullptr) << "the named skins' attachments";
    CWeakRef* probe = Watch(skin);

    s->SetSkinObject(skin);
    EXPECT_EQ(s->GetSkinName(), "mixed");
    EXPECT_EQ(s->GetSkeleton()->FindSlot("box")->attachment, box) << "slots back to the setup pose";
    auto copy = Make();
    copy->CopyFrom(*s);
    EXPECT_EQ(copy->GetSkinObject(), skin) << "copies share the object";
    EXPECT_EQ(skin->GetRefCount(), 2);
    GC_FullCollect();
    EXPECT_TRUE(Alive(probe)) << "held by skeletons, though no script holds it";

    s->SetSkinByName("alt");
    EXPECT_EQ(s->GetSkinObject(), nullptr);
    copy.reset();
    EXPECT_EQ(skin->GetRefCount(), 0);
    GC_FullCollect();
    EXPECT_FALSE(Alive(probe)) << "let go of by both: collected";
}

TEST_F(SkeletonSkinTest, AHolderOutlivingItsSkinAtAGameEndLetsGoSafely) {
    ASSERT_TRUE(loaded_.data) << loaded_.error;
    auto s = Make();
    const char* names[] = {"alt"};
    CSkeletonSkin* skin = s->CreateSkin("mixed", names, 1);
    s->SetSkinObject(skin);
    Clean(); // a game end: the roots forgotten and everything freed, held skins too
    EXPECT_FALSE(CSkeletonSkin::IsLive(skin));
    s.reset(); // would release the freed object
}

// Attachments made from a bitmap sprite's frame: its rectangle on its page, offset by the frame's
// trim, tinted; frames outside the sprite are refused.
class SkeletonAttachmentTest : public gfx_test::GfxTest {
protected:
    void SetUp() override {
        StartDisplay("null");
        if (IsSkipped()) return;
        std::vector<uint32_t> texels(64 * 32, 0xFFFFFFFF);
        page_ =
            TexturePage_CreateFromPixels(64, 32, texels.data(), uint32_t(texels.size() * 4), TEXFMT_RGBA8, 0);
        ASSERT_GE(page_, 0);
        // 16 x 8 texels at (8, 4), trimmed out of a 20 x 14 frame at (2, 3).
        entry_ = TPageEntry{8, 4, 16, 8, 2, 3, 16, 8, 20, 14, int16_t(page_)};
        sprite_.name = "spr_patch";
        sprite_.frames = {&entry_};
        sprite_.frameCount = 1;
        loaded_ = skeleton_test::Load(datafile::AtlasText({}), datafile::SkeletonJsonText(BoxSkeleton()));
        ASSERT_TRUE(loaded_.data) << loaded_.error;
        skeleton_.reset(CSkeletonInstance_Init(loaded_.data.get()));
    }
    void TearDown() override {
        skeleton_.reset();
        if (page_ >= 0) TexturePage_Unload(page_);
        GfxTest::TearDown();
    }
    const skel::RegionAttachment* Made(const char* name) {
        return static_cast<const skel::RegionAttachment*>(skeleton_->FindAttachment(nullptr, name, true));
    }

    int32_t page_ = -1;
    TPageEntry entry_{};
    CSprite sprite_;
    skeleton_test::Loaded loaded_;
    std::unique_ptr<CSkeletonInstance> skeleton_;
};

TEST_F(SkeletonAttachmentTest, AFrameBecomesARegionOnItsPage) {
    ASSERT_TRUE(
        skeleton_->CreateAttachmentFromSprite("patch", &sprite_, 0, 10, 20, 2, 1, 45, 0x0000FF, 0.5f, false));
    EXPECT_NE(
        Console().find("WARNING: Sprite 'spr_patch' is cropped, sprites used by Spine must be uncropped\n"),
        std::string::npos);
    const skel::RegionAttachment* a = Made("patch");
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->x, 8) << "the origin less the trim";
    EXPECT_FLOAT_EQ(a->y, 17);
    EXPECT_FLOAT_EQ(a->width, 16);
    EXPECT_FLOAT_EQ(a->height, 8);
    EXPECT_FLOAT_EQ(a->scaleX, 2);
    EXPECT_FLOAT_EQ(a->rotation, 45);
    EXPECT_FLOAT_EQ(a->color.r, 1);
    EXPECT_FLOAT_EQ(a->color.g, 0);
    EXPECT_FLOAT_EQ(a->color.b, 0);
    EXPECT_FLOAT_EQ(a->color.a, 0.5f);
    ASSERT_NE(a->region, nullptr);
    EXPECT_FLOAT_EQ(a->region->u, 0.125f);
    EXPECT_FLOAT_EQ(a->region->v, 0.125f);
    EXPECT_FLOAT_EQ(a->region->u2, 0.375f);
    EXPECT_FLOAT_EQ(a->region->v2, 0.375f);
    EXPECT_EQ(a->region->page->name, "spr_patch");
    const auto* object = static_cast<const SkeletonPageObject*>(a->region->page->rendererObject);
    EXPECT_EQ(object->textureId, page_);
    EXPECT_TRUE(object->notOwned) << "the sprite's page is only named";

    entry_.boundingWidth = 16, entry_.boundingHeight = 8;
    Console().clear();
    ASSERT_TRUE(
        skeleton_->CreateAttachmentFromSprite("patch", &sprite_, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1, true));
    EXPECT_EQ(Console().find("cropped"), std::string::npos);
    EXPECT_FLOAT_EQ(Made("patch")->x, -2) << "replaced";
}

TEST_F(SkeletonAttachmentTest, FramesOutsideTheSpriteAndSpritesWithoutFramesAreRefused) {
    for (int32_t frame : {1, 7, -1}) {
        EXPECT_FALSE(
            skeleton_->CreateAttachmentFromSprite("past", &sprite_, frame, 0, 0, 1, 1, 0, 0xFFFFFF, 1, false))
            << frame;
    }
    EXPECT_EQ(Made("past"), nullptr);

    CSprite empty;
    empty.name = "spr_empty";
    EXPECT_FALSE(skeleton_->CreateAttachmentFromSprite("none", &empty, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1, false));
    EXPECT_NE(Console().find("ERROR: Sprite 'spr_empty' is not valid for use as an attachment\n"),
              std::string::npos);
}

} // namespace
