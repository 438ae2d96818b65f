#include <cmath>
#include <limits>

#include "gfx/skeleton_instance.h"
#include "runtime/error_report.h"
#include "skeleton_sprite_fixture.h"
#include "world_fixture.h"

namespace {

using BBoxTest = WorldTest;

void ExpectBox(const CInstance* a, float left, float top, float right, float bottom, const char* what) {
    EXPECT_FLOAT_EQ(a->i_bbox.left, left) << what;
    EXPECT_FLOAT_EQ(a->i_bbox.top, top) << what;
    EXPECT_FLOAT_EQ(a->i_bbox.right, right) << what;
    EXPECT_FLOAT_EQ(a->i_bbox.bottom, bottom) << what;
}

TEST_F(BBoxTest, UnrotatedBoxesInBothModes) {
    struct Case {
        const char* what;
        float x, y, xscale, yscale;
        int32_t ox, oy;
        bool integer;
        float left, top, right, bottom;
    } cases[] = {
        {"plain", 100, 50, 1, 1, 0, 0, false, 100, 50, 116, 58},
        {"plain, integer", 100, 50, 1, 1, 0, 0, true, 100, 50, 115, 57},
        {"mirrored", 100, 50, -1, 1, 0, 0, false, 84, 50, 100, 58},
        {"mirrored, integer", 100, 50, -1, 1, 0, 0, true, 84, 50, 99, 57},
        {"origin and scale", 100, 50, 2, 0.5f, 8, 4, false, 84, 48, 116, 52},
        {"fractional, integer", 10.4f, 10.6f, 1, 1, 0, 0, true, 10, 11, 25, 18},
    };
    for (const Case& c : cases) {
        g_CollisionCompatibility = c.integer;
        int32_t sprite = AddSprite(16, 8, c.ox, c.oy);
        CInstance* a = Make(c.x, c.y);
        a->SetSpriteIndex(sprite);
        a->SetImageXScale(c.xscale);
        a->SetImageYScale(c.yscale);
        EXPECT_TRUE(a->ComputeBoundingBox(false)) << c.what;
        ExpectBox(a, c.left, c.top, c.right, c.bottom, c.what);
        EXPECT_FALSE(a->m_Instflags & INSTFLAG_BBOX_DIRTY) << c.what;
    }
}

TEST_F(BBoxTest, RotatedBoxesHoldTheTurnedMask) {
    int32_t sprite = AddSprite(16, 8);
    CInstance* a = Make(100, 100);
    a->SetSpriteIndex(sprite);
    a->SetImageAngle(90); // counter-clockwise on screen: the width now runs upward
    a->ComputeBoundingBox(false);
    ExpectBox(a, 100, 84, 108, 100, "90 degrees");
    g_CollisionCompatibility = true;
    a->ComputeBoundingBox(false);
    ExpectBox(a, 100, 84, 107, 99, "90 degrees, integer");
    g_CollisionCompatibility = false;
    a->SetImageAngle(45);
    a->ComputeBoundingBox(false);
    float d = 8 * std::sqrt(2.0f);
    EXPECT_NEAR(a->i_bbox.right - a->i_bbox.left, 12 * std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(a->i_bbox.top, 100 - d, 1e-4f);
}

TEST_F(BBoxTest, MaskIndexGivesTheShape) {
    int32_t big = AddSprite(32, 32);
    int32_t small = AddSprite(4, 4, 0, 0, SPRITE_COLLISION_PRECISE);
    CInstance* a = Make(0, 0);
    a->SetSpriteIndex(big);
    a->SetMaskIndex(small);
    a->ComputeBoundingBox(false);
    ExpectBox(a, 0, 0, 4, 4, "mask");
    EXPECT_TRUE(a->m_Instflags & INSTFLAG_PRECISE_MASK) << "per-pixel mask";
}

TEST_F(BBoxTest, NoShapeCollapsesToThePositionAndStaysOutOfTheTree) {
    AddObject(1, -1, OBJECT_FLAG_SOLID | OBJECT_FLAG_COLLISIONS);
    CInstance* a = Make(30, 40, 1);
    a->m_Instflags |= INSTFLAG_PRECISE_MASK;
    EXPECT_FALSE(a->ComputeBoundingBox(true));
    ExpectBox(a, 30, 40, 30, 40, "no sprite");
    EXPECT_FALSE(a->m_Instflags & INSTFLAG_PRECISE_MASK);
    EXPECT_FALSE(a->m_Instflags & INSTFLAG_IN_COLLISION_TREE);
    EXPECT_EQ(CollisionTree_Count(0), 0);
}

TEST_F(BBoxTest, TreeFollowsTheBox) {
    AddObject(1, AddSprite(16, 16), OBJECT_FLAG_SOLID | OBJECT_FLAG_COLLISIONS);
    AddObject(2, AddSprite(16, 16)); // takes no part
    CInstance* solid = Make(0, 0, 1);
    CInstance* quiet = Make(0, 0, 2);
    solid->ComputeBoundingBox(true);
    quiet->ComputeBoundingBox(true);
    CInstanceBBox box;
    ASSERT_TRUE(CollisionTree_Contains(0, solid, &box));
    EXPECT_TRUE(solid->m_Instflags & INSTFLAG_IN_COLLISION_TREE);
    EXPECT_FALSE(CollisionTree_Contains(0, quiet, nullptr));
    solid->SetPosition(50, 0);
    Instance_UpdateDirtyBBoxes();
    ASSERT_TRUE(CollisionTree_Contains(0, solid, &box));
    EXPECT_EQ(box.left, 50);
    EXPECT_EQ(InstanceLinkList_Count(&g_BBoxDirtyList), 0);
    solid->m_Instflags |= INSTFLAG_UI_LAYER;
    solid->ComputeBoundingBox(true);
    EXPECT_TRUE(CollisionTree_Contains(1, solid, nullptr)) << "the UI layers' tree";
    EXPECT_FALSE(CollisionTree_Contains(0, solid, nullptr));
}

TEST_F(BBoxTest, InvalidBoxIsReportedAndTheOldOneKept) {
    AddObject(1, AddSprite(16, 16), OBJECT_FLAG_SOLID | OBJECT_FLAG_COLLISIONS, "obj_wall");
    CInstance* a = Make(0, 0, 1, 100005);
    a->ComputeBoundingBox(true);
    a->i_x = std::numeric_limits<float>::infinity();
    try {
        a->ComputeBoundingBox(true);
        FAIL() << "no report";
    } catch (const RuntimeErrorException& e) {
        EXPECT_NE(e.message().find(
                      "Attempting to set Instance id 100005 with Object Index 1 (obj_wall) with invalid "
                      "bound top"),
                  std::string::npos)
            << e.message();
    }
    ExpectBox(a, 0, 0, 16, 16, "old box");
    CInstanceBBox box;
    ASSERT_TRUE(CollisionTree_Contains(0, a, &box));
    EXPECT_EQ(box.right, 16) << "the old place in the tree";
    EXPECT_TRUE(a->m_Instflags & INSTFLAG_BBOX_DIRTY);

    CInstance* loose = Make(0, 0, 77, 100006);
    loose->SetSpriteIndex(Object_FindByIndex(1)->m_spriteIndex);
    loose->i_y = std::numeric_limits<float>::quiet_NaN();
    try {
        loose->ComputeBoundingBox(false);
        FAIL() << "no report";
    } catch (const RuntimeErrorException& e) {
        EXPECT_EQ(e.message().rfind(
                      "Attempting to set Instance id 100006 with Object Index 77 with invalid bound", 0),
                  0u)
            << e.message();
    }
}

TEST_F(BBoxTest, SkeletonMaskGivesItsBounds) {
    int32_t skeleton = AddSprite(10, 20, 5, 20, SPRITE_COLLISION_BOX, 3);
    GiveSkeleton(skeleton, BoxSkeleton(-5, -20, 5, 0, 1));
    CInstance* a = Make(100, 100);
    a->SetSpriteIndex(AddSprite(4, 4));
    a->SetMaskIndex(skeleton);
    a->i_imageindex = 1;
    a->i_imageindexStep = 0.5f;
    EXPECT_TRUE(a->ComputeBoundingBox(false));
    ExpectBox(a, 95, 80, 105, 100, "skeleton");
    EXPECT_TRUE(a->m_Instflags & INSTFLAG_PRECISE_MASK);
    EXPECT_EQ(a->i_imageindexStep, 0) << "the pending step is consumed";
    ASSERT_NE(a->m_pMaskSkeleton, nullptr);
    a->m_pMaskSkeleton->GetSkeleton()->slots[0].attachment = nullptr;
    a->m_pMaskSkeleton->m_restart = true;
    EXPECT_FALSE(a->ComputeBoundingBox(false));
    ExpectBox(a, 100, 100, 100, 100, "no bounds");
    EXPECT_FALSE(a->m_Instflags & INSTFLAG_PRECISE_MASK);
    a->SetMaskIndex(-1);
    EXPECT_EQ(a->m_pMaskSkeleton, nullptr) << "a new mask drops the old mask's skeleton";
}

} // namespace
