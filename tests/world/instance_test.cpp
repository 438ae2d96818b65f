#include <cmath>
#include <limits>

#include "gfx/skeleton_instance.h"
#include "runtime/error_report.h"
#include "runtime/object_table.h"
#include "runtime/string_record.h"
#include "skeleton_sprite_fixture.h"
#include "world/instance_map.h"
#include "world_fixture.h"

namespace {

using InstanceTest = WorldTest;

TEST_F(InstanceTest, NewInstanceHasTheRecordDefaults) {
    CInstance* a = Make(12.5f, -3, -1, 100001);
    EXPECT_EQ(a->m_objectKind, OBJECT_KIND_INSTANCE);
    EXPECT_GE(a->m_slot, 0);
    EXPECT_EQ(g_ObjectSlotTable.slots[a->m_slot], a);
    ASSERT_NE(a->m_prototype, nullptr);
    EXPECT_STREQ(a->m_prototype->m_className, "[[Instance]]");
    EXPECT_EQ(a->m_prototype, Make(0, 0)->m_prototype) << "one shared prototype";
    EXPECT_EQ(a->id, 100001);
    EXPECT_EQ(a->m_defaultVariableKind, static_cast<uint32_t>(VALUE_UNSET));
    for (int i = 0; i < INSTANCE_ALARM_COUNT; ++i) EXPECT_EQ(a->timer[i], -1) << i;
    EXPECT_EQ(a->i_gravitydir, 270);
    EXPECT_EQ(a->i_imagescalex, 1);
    EXPECT_EQ(a->i_imagescaley, 1);
    EXPECT_EQ(a->i_imagealpha, 1);
    EXPECT_EQ(a->i_imagespeed, 1);
    EXPECT_EQ(a->i_sequenceDir, 1);
    EXPECT_EQ(a->i_imageblend, 0xFFFFFFu);
    EXPECT_EQ(a->i_maskindex, -1);
    EXPECT_EQ(a->m_layerId, -1);
    EXPECT_EQ(a->m_nMouseOver, 2);
    EXPECT_EQ(a->i_lastImageNumber, -1);
    EXPECT_EQ(a->m_collisionPassStamp, -1);
    EXPECT_EQ(a->m_rollbackDestroyFrame, -1);
    EXPECT_EQ(a->pPath, nullptr);
    EXPECT_EQ(a->i_objectindex, 0) << "object index -1 is stored as 0";
    EXPECT_TRUE(a->m_Instflags & INSTFLAG_DRAWN_BY_SEQUENCE);
    EXPECT_TRUE(a->m_Instflags & INSTFLAG_SIMPLE_DRAW);
    for (float v : {a->i_x, a->i_xstart, a->i_xprevious}) EXPECT_EQ(v, 12.5f);
    for (float v : {a->i_y, a->i_ystart, a->i_yprevious}) EXPECT_EQ(v, -3);
    for (const CInstanceLink& link : a->m_links) {
        EXPECT_EQ(link.next, &link);
        EXPECT_EQ(link.list, nullptr);
    }
}

TEST_F(InstanceTest, CreationStampIsTheEventPassCounter) {
    EventPassCounter = 41;
    EXPECT_EQ(Make(0, 0)->m_creationStamp, 41u);
    EventPassCounter = 0;
}

TEST_F(InstanceTest, TakesItsStateFromTheObject) {
    int32_t sprite = AddSprite(16, 16);
    CObjectType* object = AddObject(3, sprite,
                                    OBJECT_FLAG_SOLID | OBJECT_FLAG_VISIBLE | OBJECT_FLAG_PERSISTENT |
                                        OBJECT_FLAG_MANAGED | OBJECT_FLAG_COLLISIONS);
    object->m_maskIndex = 7;
    object->m_depth = -40;
    CInstance* a = Make(0, 0, 3);
    EXPECT_EQ(a->m_pObject, object);
    EXPECT_EQ(a->i_spriteindex, sprite);
    EXPECT_EQ(a->i_maskindex, 7);
    EXPECT_EQ(a->i_depth, -40);
    for (uint32_t bit :
         {INSTFLAG_SOLID, INSTFLAG_VISIBLE, INSTFLAG_PERSISTENT, INSTFLAG_MANAGED, INSTFLAG_BBOX_DIRTY})
        EXPECT_TRUE(a->m_Instflags & bit) << std::hex << bit;
    EXPECT_TRUE(object->m_instances.Contains(a));
    EXPECT_TRUE(InstanceLinkList_Contains(&g_BBoxDirtyList, a)) << "a solid instance is on the dirty list";

    CInstance* b = Make(0, 0, 3, 0, false);
    EXPECT_FALSE(object->m_instances.Contains(b));
    CInstance* c = Make(0, 0, 12345);
    EXPECT_EQ(c->m_pObject, nullptr);
    EXPECT_EQ(c->i_objectindex, 12345);
}

TEST_F(InstanceTest, InstanceListsCoverTheFamily) {
    CObjectType* parent = AddObject(1);
    CObjectType* child = AddObject(2);
    child->m_pParent = parent;
    CInstance* a = Make(0, 0, 2);
    EXPECT_TRUE(child->m_instances.Contains(a));
    EXPECT_TRUE(child->m_familyInstances.Contains(a));
    EXPECT_FALSE(parent->m_instances.Contains(a));
    EXPECT_TRUE(parent->m_familyInstances.Contains(a));
    instances_.clear();
    EXPECT_EQ(child->m_instances.count, 0) << "a destroyed instance leaves its object's lists";
    EXPECT_EQ(parent->m_familyInstances.count, 0);
}

TEST_F(InstanceTest, DirtyListHoldsOnlyInstancesThatTakePart) {
    AddObject(1); // no collision flags
    AddObject(2, -1, OBJECT_FLAG_COLLISIONS | OBJECT_FLAG_COLLISION_EVENT);
    CInstance* quiet = Make(0, 0, 1);
    CInstance* active = Make(0, 0, 2);
    quiet->SetPosition(5, 5);
    active->SetPosition(5, 5);
    EXPECT_TRUE(quiet->m_Instflags & INSTFLAG_BBOX_DIRTY) << "the flag is set either way";
    EXPECT_FALSE(InstanceLinkList_Contains(&g_BBoxDirtyList, quiet));
    EXPECT_TRUE(InstanceLinkList_Contains(&g_BBoxDirtyList, active));
    EXPECT_TRUE(InstanceLinkList_Contains(&g_CollisionEventList, active));
    EXPECT_EQ(InstanceLinkList_Count(&g_BBoxDirtyList), 1) << "linked once however often it moves";
}

TEST_F(InstanceTest, SettersLeaveEqualValuesAlone) {
    CInstance* a = Make(4, 4);
    a->m_Instflags &= ~INSTFLAG_BBOX_DIRTY;
    a->SetPosition(4, 4);
    a->SetImageXScale(1);
    a->SetImageAngle(0);
    a->SetMaskIndex(-1);
    EXPECT_FALSE(a->m_Instflags & INSTFLAG_BBOX_DIRTY);
    a->SetImageYScale(2);
    EXPECT_TRUE(a->m_Instflags & INSTFLAG_BBOX_DIRTY);
}

TEST_F(InstanceTest, SimpleDrawFollowsScaleAngleBlendAndAlpha) {
    CInstance* a = Make(0, 0);
    struct Case {
        void (*change)(CInstance*);
        void (*undo)(CInstance*);
    } cases[] = {
        {[](CInstance* i) { i->SetImageXScale(2); }, [](CInstance* i) { i->SetImageXScale(1); }},
        {[](CInstance* i) { i->SetImageYScale(-1); }, [](CInstance* i) { i->SetImageYScale(1); }},
        {[](CInstance* i) { i->SetImageAngle(30); }, [](CInstance* i) { i->SetImageAngle(0); }},
        {[](CInstance* i) { i->SetImageBlend(0xFF); }, [](CInstance* i) { i->SetImageBlend(0xFFFFFF); }},
        {[](CInstance* i) { i->SetImageAlpha(0.5f); }, [](CInstance* i) { i->SetImageAlpha(1); }},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        cases[k].change(a);
        EXPECT_FALSE(a->m_Instflags & INSTFLAG_SIMPLE_DRAW) << k;
        cases[k].undo(a);
        EXPECT_TRUE(a->m_Instflags & INSTFLAG_SIMPLE_DRAW) << k;
    }
}

TEST_F(InstanceTest, NaNAngleIsReported) {
    CInstance* a = Make(0, 0);
    try {
        a->SetImageAngle(std::numeric_limits<float>::quiet_NaN());
        FAIL() << "no report";
    } catch (const RuntimeErrorException& e) {
        EXPECT_EQ(e.message(), "Attempting to set image angle to NaN");
    }
    // With errors suppressed the report returns and the value is stored.
    g_ErrorsSuppressed = true;
    g_ErrorOccurred = false;
    a->SetImageAngle(std::numeric_limits<float>::quiet_NaN());
    g_ErrorsSuppressed = false;
    EXPECT_TRUE(g_ErrorOccurred);
    EXPECT_TRUE(std::isnan(a->i_imageangle));
}

TEST_F(InstanceTest, SpriteChangeRestartsAnImageIndexPastTheFrames) {
    int32_t four = AddSprite(8, 8, 0, 0, SPRITE_COLLISION_BOX, 4);
    int32_t two = AddSprite(8, 8, 0, 0, SPRITE_COLLISION_BOX, 2);
    CInstance* a = Make(0, 0);
    a->SetSpriteIndex(four);
    a->i_imageindex = 1.5f;
    a->i_imageindexStep = 0.25f;
    a->i_lastImageNumber = 4;
    a->SetSpriteIndex(two);
    EXPECT_EQ(a->i_imageindex, 1.5f);
    EXPECT_EQ(a->i_imageindexStep, 0);
    EXPECT_EQ(a->i_lastImageNumber, -1);
    a->i_imageindex = 3;
    a->SetSpriteIndex(four);
    EXPECT_EQ(a->i_imageindex, 3) << "3 is a frame of the four-frame sprite";
    a->SetSpriteIndex(two);
    EXPECT_EQ(a->i_imageindex, 0);
}

TEST_F(InstanceTest, AlarmsOutsideTheTwelveAreIgnored) {
    CInstance* a = Make(0, 0);
    a->SetAlarm(11, 30);
    a->SetAlarm(12, 5);
    a->SetAlarm(-1, 5);
    EXPECT_EQ(a->GetAlarm(11), 30);
    EXPECT_EQ(a->GetAlarm(12), -1);
    EXPECT_EQ(a->GetAlarm(-1), -1);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(a->timer[i], -1);
}

TEST_F(InstanceTest, PathSettersMakeTheRecordWithItsDefaults) {
    CInstance* a = Make(0, 0);
    a->SetTimelineSpeed(2);
    ASSERT_NE(a->pPath, nullptr);
    EXPECT_EQ(a->pPath->i_pathindex, -1);
    EXPECT_EQ(a->pPath->i_timelineindex, -1);
    EXPECT_EQ(a->pPath->i_timelinespeed, 2);
    a->SetPathPosition(1.5f);
    EXPECT_EQ(a->pPath->i_pathposition, 1);
    a->SetPathPositionPrevious(-0.5f);
    EXPECT_EQ(a->pPath->i_pathpositionprevious, 0);
    a->SetPathPosition(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(a->pPath->i_pathposition, 0);
}

TEST_F(InstanceTest, ChangeObjectRelinksLater) {
    CObjectType* first = AddObject(1, AddSprite(8, 8));
    CObjectType* second = AddObject(2, AddSprite(4, 4), OBJECT_FLAG_SOLID | OBJECT_FLAG_COLLISIONS);
    second->m_depth = 5;
    CInstance* a = Make(0, 0, 1);
    a->ChangeObject(2);
    a->ChangeObject(2);
    EXPECT_EQ(Runner_ChangedInstanceCount(), 1) << "listed once";
    EXPECT_TRUE(a->m_Instflags & INSTFLAG_OBJECT_CHANGED);
    EXPECT_EQ(a->m_pPreviousObject, first);
    EXPECT_EQ(a->m_pObject, second);
    EXPECT_EQ(a->i_spriteindex, second->m_spriteIndex);
    EXPECT_EQ(a->i_depth, 5);
    EXPECT_TRUE(a->m_Instflags & INSTFLAG_SOLID);
    EXPECT_TRUE(first->m_instances.Contains(a)) << "lists change only when relinked";
    EXPECT_FALSE(second->m_instances.Contains(a));
    a->RelinkObject();
    EXPECT_FALSE(first->m_instances.Contains(a));
    EXPECT_TRUE(second->m_instances.Contains(a));
    EXPECT_FALSE(a->m_Instflags & INSTFLAG_OBJECT_CHANGED);

    CInstance* b = Make(0, 0, 1);
    b->ChangeObject(2);
    b->Deactivate();
    b->RelinkObject();
    EXPECT_FALSE(first->m_instances.Contains(b));
    EXPECT_FALSE(second->m_instances.Contains(b)) << "a deactivated instance joins no object list";
}

TEST_F(InstanceTest, ActivationIsRecordedWhenItDiffersFromTheLists) {
    CInstance* a = Make(0, 0);
    g_InstanceListsChanged = g_InstanceDrawListsChanged = false;
    a->Deactivate();
    EXPECT_TRUE(a->m_Instflags & INSTFLAG_DEACTIVATED);
    EXPECT_TRUE(Runner_IsPendingInstance(a));
    EXPECT_TRUE(g_InstanceListsChanged && g_InstanceDrawListsChanged);
    Runner_ClearInstanceSets();
    a->Activate(); // still in the active list: nothing to record
    EXPECT_FALSE(Runner_IsPendingInstance(a));
    EXPECT_FALSE(a->m_Instflags & INSTFLAG_DEACTIVATED);
    a->m_Instflags |= INSTFLAG_IN_DEACTIVATED_LIST;
    a->Activate();
    EXPECT_TRUE(Runner_IsPendingInstance(a));
}

TEST_F(InstanceTest, CopyFromKeepsTheIdAndTheListsOfItsOwn) {
    CObjectType* object = AddObject(1, AddSprite(8, 8), OBJECT_FLAG_SOLID | OBJECT_FLAG_COLLISIONS);
    CInstance* source = Make(10, 20, 1, 100100);
    source->SetHSpeed(3);
    source->SetAlarm(2, 7);
    source->SetImageXScale(2);
    source->SetPathSpeed(4);
    source->pPath->i_pathpositionprevious = 0.25f;
    source->m_layerId = 9;
    RValue_SetString(source->GetOwnVarRef(100001), "hello");
    source->ComputeBoundingBox(true);
    ASSERT_TRUE(source->m_Instflags & INSTFLAG_IN_COLLISION_TREE);
    source->m_Instflags |= INSTFLAG_ON_LAYER;

    CInstance* copy = Make(0, 0, -1, 100200, false);
    copy->CopyFrom(source, true);
    EXPECT_EQ(copy->id, 100200) << "two live instances never share an id";
    EXPECT_EQ(copy->i_x, 10);
    EXPECT_EQ(copy->i_hspeed, 3);
    EXPECT_EQ(copy->i_speed, 3);
    EXPECT_EQ(copy->GetAlarm(2), 7);
    EXPECT_EQ(copy->i_imagescalex, 2);
    EXPECT_EQ(copy->m_layerId, 9);
    EXPECT_EQ(copy->m_pObject, object);
    EXPECT_TRUE(object->m_instances.Contains(copy));
    ASSERT_NE(copy->pPath, source->pPath);
    EXPECT_EQ(copy->pPath->i_pathspeed, 4);
    EXPECT_EQ(copy->pPath->i_pathpositionprevious, 0.25f);
    RValue* text = copy->GetOwnVarRef(100001);
    ASSERT_EQ(text->kind, static_cast<uint32_t>(VALUE_STRING));
    EXPECT_STREQ(RValue_GetCString(text), "hello");
    EXPECT_TRUE(copy->m_Instflags & INSTFLAG_SOLID);
    EXPECT_FALSE(copy->m_Instflags & INSTFLAG_IN_COLLISION_TREE) << "the copy has no tree entry";
    EXPECT_FALSE(copy->m_Instflags & INSTFLAG_ON_LAYER) << "nor a layer";
    EXPECT_FALSE(CollisionTree_Contains(0, copy, nullptr));
}

TEST_F(InstanceTest, IdMapFindsRemovesAndDestroys) {
    auto* a = new CInstance(0, 0, 100001, -1, false);
    auto* b = new CInstance(0, 0, 100001 + INSTANCE_MAP_BUCKETS, -1, false); // same bucket
    Instance_AddToIdMap(a);
    Instance_AddToIdMap(b);
    Instance_AddToIdMap(a); // entered twice: destroyed once
    EXPECT_EQ(Instance_FindById(100001), a);
    EXPECT_EQ(Instance_FindById(100001 + INSTANCE_MAP_BUCKETS), b);
    EXPECT_EQ(Instance_FindById(100002), nullptr);
    EXPECT_EQ(Instance_FindById(-4), nullptr);
    Instance_RemoveFromIdMap(b);
    EXPECT_EQ(Instance_FindById(100001 + INSTANCE_MAP_BUCKETS), nullptr);
    Instance_AddToIdMap(b);
    EXPECT_EQ(Instance_IdMapCount(), 3);
    Instance_DestroyAll();
    EXPECT_EQ(Instance_IdMapCount(), 0);
    EXPECT_EQ(Instance_FindById(100001), nullptr);
}

TEST_F(InstanceTest, ADestroyedInstanceLeavesNoEntryInTheIdMap) {
    auto* a = new CInstance(0, 0, 100007, -1, false);
    Instance_AddToIdMap(a);
    delete a;
    EXPECT_EQ(Instance_FindById(100007), nullptr);
    EXPECT_EQ(Instance_IdMapCount(), 0);
}

TEST_F(InstanceTest, AnInstanceDeletedOutsideTheCollectorLeavesItsWeakReferencesEmpty) {
    auto* a = new CInstance(0, 0, 100007, -1, false);
    CWeakRef* first = WeakRef_Create(a);
    CWeakRef* second = WeakRef_Create(a);
    delete a; // as a room frees it while collection is off
    EXPECT_EQ(first->m_target, nullptr);
    EXPECT_EQ(second->m_target, nullptr);
    second->SetTarget(nullptr); // leaving the freed target's list would read it
}

TEST_F(InstanceTest, TeardownLeavesEverySetAndTree) {
    AddObject(1, AddSprite(8, 8), OBJECT_FLAG_SOLID | OBJECT_FLAG_COLLISIONS | OBJECT_FLAG_COLLISION_EVENT);
    auto* a = new CInstance(0, 0, 100001, 1, true);
    a->ComputeBoundingBox(true);
    a->ChangeObject(1);
    a->Deactivate();
    Runner_AddLayerMove(a);
    a->SetPosition(3, 3);
    ASSERT_EQ(CollisionTree_Count(0), 1);
    delete a;
    EXPECT_EQ(CollisionTree_Count(0), 0);
    EXPECT_EQ(InstanceLinkList_Count(&g_BBoxDirtyList), 0);
    EXPECT_EQ(InstanceLinkList_Count(&g_CollisionEventList), 0);
    EXPECT_EQ(Runner_ChangedInstanceCount(), 0);
    EXPECT_EQ(Object_FindByIndex(1)->m_instances.count, 0);
}

TEST_F(InstanceTest, DetachWeakRefsTearsDownButKeepsTheRecord) {
    AddObject(1, AddSprite(8, 8), OBJECT_FLAG_SOLID | OBJECT_FLAG_COLLISIONS);
    CInstance* a = Make(0, 0, 1);
    a->SetPathSpeed(1);
    int32_t slot = a->m_slot;
    a->DetachWeakRefs();
    EXPECT_EQ(a->m_pObject, nullptr);
    EXPECT_EQ(Object_FindByIndex(1)->m_instances.count, 0);
    EXPECT_NE(a->pPath, nullptr) << "the path record stays";
    EXPECT_EQ(a->m_slot, slot) << "and so does the slot";
}

TEST_F(InstanceTest, SkeletonSpriteRescalesTheImageIndex) {
    int32_t sprite = AddSprite(8, 8, 0, 0, SPRITE_COLLISION_BOX, 10);
    GiveSkeleton(sprite, BoxSkeleton(0, 0, 4, 4, 1), 10); // 1 s at 10 frames per second
    CInstance* a = Make(0, 0);
    a->SetSpriteIndex(sprite);
    EXPECT_EQ(a->GetImageNumber(), 10);
    a->i_imageindex = 5;
    EXPECT_EQ(a->GetImageIndex(), 5);
    EXPECT_EQ(a->i_lastImageNumber, 10);
    Sprite_Get(sprite)->playbackSpeed = 20; // the animation became twice as long in frames
    EXPECT_EQ(a->GetImageIndex(), 10);
    EXPECT_EQ(a->i_lastImageNumber, 20);
}

TEST_F(InstanceTest, PosingForTheInstanceTakesItsFrameAndPendingAdvance) {
    int32_t sprite = AddSprite(8, 8, 0, 0, SPRITE_COLLISION_BOX, 10);
    GiveSkeleton(sprite, BoxSkeleton(0, 0, 4, 4, 1), 10);
    CInstance* a = Make(0, 0);
    a->SetSpriteIndex(sprite);
    a->i_imageindex = 1;
    a->i_imagewrapoffset = 3; // frames the last wrap took off the index
    a->i_imagescalex = 2;
    a->i_imageangle = 30;
    CSkeletonInstance* skeleton = a->GetSkeleton();
    ASSERT_NE(skeleton, nullptr);
    skeleton->UpdateForInstance(a);
    EXPECT_FLOAT_EQ(skeleton->GetFrame(), 4);
    EXPECT_EQ(a->i_imagewrapoffset, 0) << "the pending advance is taken";
    EXPECT_FLOAT_EQ(skeleton->GetAngle(), 30);
    EXPECT_FLOAT_EQ(skeleton->GetSkeleton()->scaleX, 2);
}

TEST_F(InstanceTest, DrawDepthOfNonInstancesIsTheDefault) {
    CInstance* a = Make(0, 0);
    a->i_depth = -7;
    BRObjectBase plain(0, VALUE_UNSET);
    EXPECT_EQ(Instance_GetDrawDepth(a), -7);
    EXPECT_EQ(Instance_GetDrawDepth(&plain), g_DefaultDrawDepth);
}

} // namespace
