// The skeletal-animation kit posing a writer-made skeleton: world transforms worked out by hand,
// events, mixing, skins, attachments by timeline, bounds and clipping.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/skeleton/animation.h"
#include "platform/skeleton/animation_state.h"
#include "platform/skeleton/attachment.h"
#include "platform/skeleton/clipper.h"
#include "platform/skeleton/skeleton.h"
#include "platform/skeleton/skeleton_bounds.h"
#include "platform/skeleton/skin.h"
#include "skeleton_fixture.h"

using namespace skel;

namespace {

struct Heard {
    EventType type;
    std::string animation;
    std::string event;
    int intValue;
    float floatValue;
};

class SkeletonPose : public ::testing::Test {
protected:
    void SetUp() override { Reload(skeleton_test::ArmSkeleton()); }
    void TearDown() override { SetYDown(false); }

    // Reads the skeleton anew and makes the skeleton and animation state of it.
    void Reload(const datafile::SkeletonDef& def) {
        state.reset();
        mixes.reset();
        skeleton.reset();
        arm = skeleton_test::Load(datafile::AtlasText(skeleton_test::ArmAtlas()),
                                  datafile::SkeletonJsonText(def));
        ASSERT_TRUE(arm.data) << arm.error;
        skeleton = std::make_unique<Skeleton>(arm.data.get());
        mixes = std::make_unique<AnimationStateData>(arm.data.get());
        state = std::make_unique<AnimationState>(mixes.get());
        state->userData = this;
        state->listener = [](AnimationState& s, EventType type, TrackEntry& entry, const Event* event) {
            auto* self = static_cast<SkeletonPose*>(s.userData);
            self->heard.push_back({type, entry.animation->name, event ? event->data->name : "",
                                   event ? event->intValue : 0, event ? event->floatValue : 0});
        };
    }

    // Advances and poses, as a frame does.
    void Step(float seconds) {
        state->Update(seconds);
        state->Apply(*skeleton);
        skeleton->UpdateWorldTransform();
    }
    int Count(EventType type) const {
        int n = 0;
        for (const Heard& h : heard) n += h.type == type;
        return n;
    }
    Bone& B(const char* name) { return *skeleton->FindBone(name); }

    skeleton_test::Loaded arm;
    std::unique_ptr<Skeleton> skeleton;
    std::unique_ptr<AnimationStateData> mixes;
    std::unique_ptr<AnimationState> state;
    std::vector<Heard> heard;
};

constexpr float kTol = 1e-4f;

TEST_F(SkeletonPose, WorldTransformsAtStartAndEndOfTheTurn) {
    // y up: upper at (10, 0), lower 20 along it; at 1 s upper points up and lower sits at (10, 20).
    // y down: the same mirrored, lower at (10, -20) and upper's world rotation -90.
    struct Case {
        bool yDown;
        float time;
        float lowerX, lowerY, upperRotation, lowerA, lowerC;
    } cases[] = {
        {false, 0, 30, 0, 0, 1, 0},
        {false, 1, 10, 20, 90, 0, 1},
        {true, 0, 30, 0, 0, 1, 0},
        {true, 1, 10, -20, -90, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "yDown " << c.yDown << " at " << c.time << " s");
        SetYDown(c.yDown);
        skeleton->SetToSetupPose();
        state->SetAnimation(0, "turn", false);
        Step(c.time);
        EXPECT_NEAR(B("upper").worldX, 10, kTol);
        EXPECT_NEAR(B("upper").worldY, 0, kTol);
        EXPECT_NEAR(B("upper").WorldRotationX(), c.upperRotation, kTol);
        EXPECT_NEAR(B("lower").worldX, c.lowerX, kTol);
        EXPECT_NEAR(B("lower").worldY, c.lowerY, kTol);
        EXPECT_NEAR(B("lower").a, c.lowerA, kTol);
        EXPECT_NEAR(B("lower").c, c.lowerC, kTol);
        EXPECT_NEAR(B("lower").WorldScaleX(), 1, kTol);
        EXPECT_NEAR(B("upper").rotation, c.time * 90, kTol);
        EXPECT_EQ(B("upper").arotation, B("upper").rotation);
    }
}

TEST_F(SkeletonPose, WorldToLocalUndoesLocalToWorld) {
    SetYDown(true);
    skeleton->scaleX = 2;
    B("upper").rotation = 30;
    B("lower").scaleY = 0.5f;
    skeleton->UpdateWorldTransform();
    float wx = 0, wy = 0, lx = 0, ly = 0;
    B("lower").LocalToWorld(3, -4, &wx, &wy);
    B("lower").WorldToLocal(wx, wy, &lx, &ly);
    EXPECT_NEAR(lx, 3, kTol);
    EXPECT_NEAR(ly, -4, kTol);
    // Lower's world position seen from upper is its own local position.
    B("upper").WorldToLocal(B("lower").worldX, B("lower").worldY, &lx, &ly);
    EXPECT_NEAR(lx, 20, kTol);
    EXPECT_NEAR(ly, 0, kTol);
}

TEST_F(SkeletonPose, PassingAnEventKeyDeliversItOnce) {
    state->SetAnimation(0, "turn", false);
    Step(0.3f);
    EXPECT_EQ(Count(EventType::Event), 0);
    Step(0.3f);
    ASSERT_EQ(Count(EventType::Event), 1);
    const Heard& hit = heard.back();
    EXPECT_EQ(hit.event, "hit");
    EXPECT_EQ(hit.intValue, 7);
    EXPECT_FLOAT_EQ(hit.floatValue, 0.5f);
    Step(0);
    Step(0.3f);
    EXPECT_EQ(Count(EventType::Event), 1);
    EXPECT_EQ(Count(EventType::Complete), 0);
    Step(0.3f);
    Step(0.3f);
    EXPECT_EQ(Count(EventType::Event), 1);
    EXPECT_EQ(Count(EventType::Complete), 1); // once, when the end was reached
}

TEST_F(SkeletonPose, LoopingEventsFireOncePerPassEvenOverLongSteps) {
    state->SetAnimation(0, "turn", true);
    Step(0.4f);
    Step(0.2f); // passes 0.5
    Step(0.8f); // wraps at 1.0 into the next pass, stops at 0.4
    EXPECT_EQ(Count(EventType::Event), 1);
    EXPECT_EQ(Count(EventType::Complete), 1);
    Step(0.2f); // passes 0.5 of the second pass
    EXPECT_EQ(Count(EventType::Event), 2);
    Step(37.25f); // many loops in one step: each key at most once
    EXPECT_EQ(Count(EventType::Event), 3);
    EXPECT_EQ(Count(EventType::Complete), 2);
    EXPECT_NEAR(B("upper").rotation, 0.85f * 90, 1e-2f);
    // Time going back delivers nothing.
    state->GetCurrent(0)->trackTime -= 0.6f;
    Step(0);
    EXPECT_EQ(Count(EventType::Event), 3);
}

TEST_F(SkeletonPose, TwoAnimationsBlendHalfwayThroughTheirMix) {
    state->SetAnimation(0, "lift", true);
    Step(0);
    EXPECT_NEAR(B("upper").rotation, 60, kTol);
    EXPECT_NEAR(B("lower").y, 5, kTol);

    ASSERT_TRUE(mixes->SetMix("lift", "turn", 0.2f));
    TrackEntry* turn = state->SetAnimation(0, "turn", false);
    ASSERT_NE(turn, nullptr);
    EXPECT_FLOAT_EQ(turn->mixDuration, 0.2f);
    EXPECT_EQ(Count(EventType::Interrupt), 1);
    Step(0.1f);
    // Half of lift's 60 and half of turn's 9 at 0.1 s; lower's lift, keyed by lift only, half
    // way back to the setup pose.
    EXPECT_NEAR(B("upper").rotation, (60 + 9) / 2.0f, kTol);
    EXPECT_NEAR(B("lower").y, 2.5f, kTol);
    Step(0.1f);
    EXPECT_NEAR(B("upper").rotation, 18, kTol);
    EXPECT_NEAR(B("lower").y, 0, kTol);
    EXPECT_EQ(Count(EventType::End), 0);
    Step(0); // the finished mix lets lift go
    EXPECT_EQ(Count(EventType::End), 1);
    EXPECT_EQ(Count(EventType::Dispose), 1);
    EXPECT_EQ(turn->mixingFrom, nullptr);
    EXPECT_EQ(heard[heard.size() - 2].animation, "lift");
}

TEST_F(SkeletonPose, MixingChainsAndEmptyAnimations) {
    mixes->defaultMix = 0.2f;
    state->SetAnimation(0, "lift", true);
    Step(0.05f);
    state->SetAnimation(0, "turn", false);
    Step(0.05f);
    state->SetAnimation(0, "lift", true); // turn interrupted while mixing: a chain of three
    TrackEntry* top = state->GetCurrent(0);
    ASSERT_NE(top->mixingFrom, nullptr);
    ASSERT_NE(top->mixingFrom->mixingFrom, nullptr);
    EXPECT_EQ(top->mixingFrom->mixingTo, top);
    for (int i = 0; i < 6; ++i) Step(0.05f);
    Step(0);
    EXPECT_EQ(top->mixingFrom, nullptr);
    EXPECT_EQ(Count(EventType::Dispose), 2);
    EXPECT_NEAR(B("upper").rotation, 60, kTol);

    // An empty animation over 0.2 s takes the track's keyed properties back to the setup pose.
    state->SetEmptyAnimation(0, 0.2f);
    Step(0.1f);
    EXPECT_NEAR(B("upper").rotation, 30, kTol);
    EXPECT_NEAR(B("lower").y, 2.5f, kTol);
    Step(0.1f);
    EXPECT_NEAR(B("upper").rotation, 0, kTol);
    EXPECT_EQ(state->GetCurrent(0)->animation, AnimationState::EmptyAnimation());

    // Clearing ends the track's entries and leaves the pose.
    state->ClearTrack(0);
    EXPECT_EQ(state->GetCurrent(0), nullptr);
    EXPECT_FALSE(state->Apply(*skeleton));
}

TEST_F(SkeletonPose, RotationsMixTheShortWayAndSecondTracksLayer) {
    // From 350 to 10 degrees the mix passes through 0, not 180.
    datafile::SkeletonDef def = skeleton_test::ArmSkeleton();
    def.animations[0].timelines[0].keys = {{.time = 0, .angle = 350}};
    def.animations[1].timelines[0].keys = {{.time = 0, .angle = 10}};
    Reload(def);
    mixes->defaultMix = 1;
    state->SetAnimation(0, "turn", true);
    Step(0);
    EXPECT_NEAR(B("upper").rotation, 350, kTol); // at full weight the key as it stands
    state->SetAnimation(0, "lift", true);
    Step(0.5f);
    EXPECT_NEAR(std::fmod(B("upper").rotation + 360, 360), 0, kTol);

    // Track 1 poses over track 0: it takes the lower bone's lift, track 0 keeps upper.
    state->SetAnimation(0, "turn", false);
    state->SetAnimation(1, "lift", false);
    state->GetCurrent(0)->mixDuration = 0;
    state->GetCurrent(1)->mixDuration = 0;
    Step(0);
    EXPECT_NEAR(B("upper").rotation, 10, kTol); // track 1 wins the property both key
    EXPECT_NEAR(B("lower").y, 5, kTol);
    EXPECT_EQ(state->TrackCount(), 2);
    EXPECT_EQ(state->SetAnimation(AnimationState::kMaxTracks, "lift", false), nullptr);
    EXPECT_EQ(state->SetAnimation(-1, "lift", false), nullptr);
    EXPECT_EQ(state->SetAnimation(0, "nothing", false), nullptr);
}

TEST_F(SkeletonPose, SteppedColourAndAttachmentKeys) {
    Slot* body = skeleton->FindSlot("body");
    Attachment* setup = body->attachment;
    ASSERT_NE(setup, nullptr);
    state->SetAnimation(0, "blink", false);
    Step(0.2f);
    EXPECT_FLOAT_EQ(body->color.g, 1); // the stepped key holds white until 0.25 s
    Step(0.1f);
    EXPECT_FLOAT_EQ(body->color.r, 1);
    EXPECT_FLOAT_EQ(body->color.g, 0);
    EXPECT_EQ(body->attachment, setup);
    Step(0.3f);
    EXPECT_EQ(body->attachment, nullptr);
    skeleton->SetSlotsToSetupPose();
    EXPECT_EQ(body->attachment, setup);
    EXPECT_FLOAT_EQ(body->color.g, 1);
}

TEST_F(SkeletonPose, TheListenerMaySetAnimationsWhileEventsAreHeard) {
    state->listener = [](AnimationState& s, EventType type, TrackEntry& entry, const Event*) {
        if (type == EventType::Event) {
            s.SetAnimation(0, "lift", false); // replaces the entry being heard
            s.ClearTrack(0);                  // and ends both
        }
        if (type == EventType::Dispose) ++*static_cast<int*>(s.userData);
    };
    int disposed = 0;
    state->userData = &disposed;
    state->SetAnimation(0, "turn", false);
    Step(0.6f);
    EXPECT_EQ(state->GetCurrent(0), nullptr);
    EXPECT_EQ(disposed, 2);
}

TEST_F(SkeletonPose, SkinsSwapTheAttachmentsOfTheirNames) {
    datafile::SkeletonDef def = skeleton_test::ArmSkeleton();
    def.skins.push_back(
        {.name = "gloved", .attachments = {{.slot = "body", .name = "body", .path = "glove"}}});
    Reload(def);
    Skeleton& s = *skeleton;
    Slot* body = s.FindSlot("body");
    Attachment* plain = body->attachment; // no skin: the default skin's
    ASSERT_TRUE(s.SetSkinByName("gloved"));
    auto* gloved = static_cast<RegionAttachment*>(body->attachment);
    ASSERT_NE(gloved, plain);
    EXPECT_EQ(gloved->region->name, "glove");
    // The box is only in the default skin, which every skin falls back on.
    EXPECT_NE(s.GetAttachment(s.FindSlotIndex("hitbox"), "box"), nullptr);
    EXPECT_TRUE(s.SetAttachment("hitbox", ""));
    EXPECT_EQ(s.FindSlot("hitbox")->attachment, nullptr);
    EXPECT_FALSE(s.SetAttachment("hitbox", "nothing"));
    EXPECT_FALSE(s.SetSkinByName("nothing"));

    // A skin made at run time from others shares their attachments.
    Skin mixed("mixed");
    mixed.AddSkin(*arm.data->FindSkin("default"));
    mixed.AddSkin(*arm.data->FindSkin("gloved"));
    EXPECT_EQ(mixed.Entries().size(), 2u);
    EXPECT_EQ(mixed.GetAttachment(0, "body"), gloved);
    s.SetSkin(arm.data->defaultSkin);
    EXPECT_EQ(body->attachment, plain);
}

TEST_F(SkeletonPose, BoundsContainAndIntersect) {
    SetYDown(true);
    skeleton->UpdateWorldTransform();
    SkeletonBounds bounds;
    bounds.Update(*skeleton, true);
    ASSERT_EQ(bounds.Count(), 1);
    EXPECT_EQ(bounds.boxes[0]->name, "box");
    // The box is 10 x 10 about lower's origin at (30, 0).
    EXPECT_FLOAT_EQ(bounds.minX, 25);
    EXPECT_FLOAT_EQ(bounds.maxX, 35);
    EXPECT_FLOAT_EQ(bounds.minY, -5);
    EXPECT_FLOAT_EQ(bounds.maxY, 5);
    EXPECT_TRUE(bounds.ContainsPoint(30, 2));
    EXPECT_TRUE(bounds.AabbContainsPoint(34, -4));
    EXPECT_FALSE(bounds.ContainsPoint(40, 0));
    EXPECT_TRUE(bounds.IntersectsSegment(20, 0, 40, 0));
    EXPECT_TRUE(bounds.IntersectsSegment(30, -20, 30, 0)); // ends inside, crosses one edge
    EXPECT_FALSE(bounds.IntersectsSegment(20, 20, 40, 20));
    EXPECT_FALSE(bounds.IntersectsSegment(28, 0, 32, 0)); // wholly inside meets no edge

    // After the turn the box follows lower to (10, -20).
    state->SetAnimation(0, "turn", false);
    Step(1);
    bounds.Update(*skeleton, true);
    EXPECT_TRUE(bounds.ContainsPoint(10, -20));
    EXPECT_FALSE(bounds.ContainsPoint(30, 0));

    skeleton->SetAttachment("hitbox", "");
    bounds.Update(*skeleton, true);
    EXPECT_EQ(bounds.Count(), 0);
    EXPECT_FALSE(bounds.ContainsPoint(10, -20));
    EXPECT_FLOAT_EQ(bounds.maxX, 0);
}

TEST_F(SkeletonPose, RegionCornersFollowTheirBone) {
    SetYDown(true);
    skeleton->UpdateWorldTransform();
    Slot* body = skeleton->FindSlot("body");
    ASSERT_EQ(body->attachment->type, AttachmentType::Region);
    float corners[8];
    static_cast<RegionAttachment*>(body->attachment)->ComputeWorldVertices(*body->bone, corners);
    // 20 x 10 centred 10 along upper: bottom-left, top-left, top-right, bottom-right with y-up
    // bottom and top mirrored on screen.
    const float expected[8] = {10, 5, 10, -5, 30, -5, 30, 5};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(corners[i], expected[i], kTol) << i;
}

// A clipping attachment on the root bone, y up.
struct ClipCase {
    const char* what;
    std::vector<float> polygon;
    float area; // of the 20-unit right triangle at the origin, cut to the polygon
};

float Area(const std::vector<float>& v, const std::vector<uint32_t>& triangles) {
    float area = 0;
    for (size_t t = 0; t < triangles.size(); t += 3) {
        const float* a = &v[2 * triangles[t]];
        const float* b = &v[2 * triangles[t + 1]];
        const float* c = &v[2 * triangles[t + 2]];
        area += std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2;
    }
    return area;
}

TEST_F(SkeletonPose, ClipperCutsTrianglesToConvexAndConcavePolygons) {
    const ClipCase cases[] = {
        {"square", {0, 0, 10, 0, 10, 10, 0, 10}, 100},
        {"square, clockwise", {0, 0, 0, 10, 10, 10, 10, 0}, 100},
        {"L shape", {0, 0, 10, 0, 10, 5, 5, 5, 5, 10, 0, 10}, 75},
        {"outside", {30, 30, 40, 30, 40, 40}, 0},
    };
    B("upper").x = 0; // upper's origin on the skeleton's
    skeleton->UpdateWorldTransform();
    Slot& body = skeleton->slots[0];
    const float vertices[6] = {0, 0, 20, 0, 0, 20};
    const float uvs[6] = {0, 0, 1, 0, 0, 1};
    const uint32_t triangle[3] = {0, 1, 2};
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.what);
        ClippingAttachment clip("clip");
        clip.vertices = c.polygon;
        clip.endSlot = arm.data->slots[1].get();
        Clipper clipper;
        ASSERT_GT(clipper.ClipStart(body, &clip), 0);
        EXPECT_EQ(clipper.ClipStart(body, &clip), 0); // already clipping
        clipper.ClipTriangles(vertices, 3, triangle, 3, uvs);
        EXPECT_NEAR(Area(clipper.ClippedVertices(), clipper.ClippedTriangles()), c.area, 1e-3f);
        // Texture coordinates follow the cut: u = x / 20, v = y / 20 on this triangle.
        const std::vector<float>& out = clipper.ClippedVertices();
        for (size_t i = 0; i < out.size(); i += 2) {
            EXPECT_NEAR(clipper.ClippedUVs()[i], out[i] / 20, 1e-5f);
            EXPECT_NEAR(clipper.ClippedUVs()[i + 1], out[i + 1] / 20, 1e-5f);
        }
        clipper.ClipEnd(skeleton->slots[0]);
        EXPECT_TRUE(clipper.IsClipping());
        clipper.ClipEnd(skeleton->slots[1]);
        EXPECT_FALSE(clipper.IsClipping());
    }
}

} // namespace
