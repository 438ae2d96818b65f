// Keeping the collision trees current: busy trees, the rebuild, preparing objects for queries,
// managed instances under rollback, and the collision pair set made at game start.
#include <regex>

#include "base/game_header.h"
#include "world/collision_pairs.h"
#include "world/event/event.h"
#include "world/rtree.h"
#include "world_fixture.h"

namespace {

class CollisionListsTest : public WorldTest {
protected:
    void SetUp() override {
        room_ = std::make_unique<CRoom>();
        CurrentRoom = room_.get();
    }
    void TearDown() override {
        CurrentRoom = nullptr;
        room_.reset();
        Collision_IncludeFlag21();
        CollisionPairs_Free();
        g_GameHeader.optionFlags2 = ~0ull;
        WorldTest::TearDown();
    }
    CInstance* Spawn(float x, float y, int32_t object) { return room_->CreateInstance(x, y, object); }

    std::unique_ptr<CRoom> room_;
};

TEST_F(CollisionListsTest, ABusyTreeKeepsTheOldEntryUntilTheNextUpdateFindsItAnywhere) {
    AddObject(0, AddSprite(16, 16), OBJECT_FLAG_SOLID | OBJECT_FLAG_COLLISIONS);
    CInstance* a = Spawn(0, 0, 0);
    CollisionTree* tree = CollisionTree_Get(0);
    CInstanceBBox box;

    tree->m_busy = true;
    a->SetPosition(100, 0);
    Instance_UpdateDirtyBBoxes();
    tree->m_busy = false;
    ASSERT_TRUE(CollisionTree_Contains(0, a, &box));
    EXPECT_EQ(box.left, 0) << "the tree was left alone";
    EXPECT_EQ(a->i_bbox.left, 100);

    // The old box passed on no longer covers the entry: the retry under the tree's cover finds it.
    a->SetPosition(300, 0);
    Instance_UpdateDirtyBBoxes();
    EXPECT_EQ(CollisionTree_Count(0), 1);
    ASSERT_TRUE(CollisionTree_Contains(0, a, &box));
    EXPECT_EQ(box.left, 300);
    Instance_RemoveFromCollisionTree(a);
    EXPECT_EQ(CollisionTree_Count(0), 0);
    EXPECT_FALSE(a->m_Instflags & INSTFLAG_IN_COLLISION_TREE);
}

TEST_F(CollisionListsTest, RebuildEntersTheRoomsInstancesByTheRules) {
    const int32_t sprite = AddSprite(8, 8);
    AddObject(0, sprite, OBJECT_FLAG_SOLID | OBJECT_FLAG_COLLISIONS);
    AddObject(1, sprite, OBJECT_FLAG_COLLISIONS | OBJECT_FLAG_COLLISION_PARTICIPANT);
    AddObject(2, sprite);                                                       // takes no part
    AddObject(3, sprite, OBJECT_FLAG_SOLID);                                    // collisions disabled
    AddObject(4, sprite, OBJECT_FLAG_COLLISIONS | OBJECT_FLAG_COLLISION_EVENT); // has a Collision event
    CInstance* solid = Spawn(0, 0, 0);
    CInstance* prepared = Spawn(10, 0, 1);
    CInstance* quiet = Spawn(20, 0, 2);
    CInstance* disabled = Spawn(30, 0, 3);
    CInstance* colliding = Spawn(40, 0, 4);
    InstanceLinkList_Clear(&g_BBoxDirtyList);
    InstanceLinkList_Clear(&g_CollisionEventList);

    CollisionTree_Rebuild(false);
    EXPECT_EQ(CollisionTree_Count(0), 3);
    for (CInstance* in : {solid, prepared, colliding}) EXPECT_TRUE(CollisionTree_Contains(0, in, nullptr));
    for (CInstance* out : {quiet, disabled}) {
        EXPECT_FALSE(CollisionTree_Contains(0, out, nullptr));
        EXPECT_FALSE(out->m_Instflags & INSTFLAG_IN_COLLISION_TREE);
    }
    EXPECT_TRUE(InstanceLinkList_Contains(&g_BBoxDirtyList, solid));
    EXPECT_TRUE(InstanceLinkList_Contains(&g_BBoxDirtyList, disabled)) << "solid: dirty list";
    EXPECT_FALSE(InstanceLinkList_Contains(&g_BBoxDirtyList, quiet));
    EXPECT_EQ(InstanceLinkList_Count(&g_CollisionEventList), 1) << "only the object with a Collision event";
    EXPECT_TRUE(InstanceLinkList_Contains(&g_CollisionEventList, colliding));

    // Clearing the prepared flags takes the prepared object out.
    CollisionTree_Rebuild(true);
    EXPECT_FALSE(Object_FindByIndex(1)->m_flags & OBJECT_FLAG_COLLISION_PARTICIPANT);
    EXPECT_FALSE(CollisionTree_Contains(0, prepared, nullptr));
    EXPECT_EQ(CollisionTree_Count(0), 2);
}

TEST_F(CollisionListsTest, PreparingAnObjectForAQuery) {
    const int32_t sprite = AddSprite(8, 8);
    AddObject(0, sprite);
    AddObject(1, sprite);
    AddObject(2, sprite); // no instances
    AddObject(3, sprite, OBJECT_FLAG_SOLID | OBJECT_FLAG_COLLISIONS);
    CInstance* lone = Spawn(0, 0, 0);
    std::vector<CInstance*> many;
    for (int i = 0; i < 8; ++i) many.push_back(Spawn(static_cast<float>(i * 20), 50, 1));
    EXPECT_EQ(CollisionTree_PrepareObject(77), -1) << "no such object";
    EXPECT_EQ(CollisionTree_PrepareObject(2), -1) << "no instances";
    EXPECT_EQ(CollisionTree_PrepareObject(100123), 2) << "an instance id walks";

    // Eight solid instances make the room's tree two levels high.
    for (int i = 0; i < 8; ++i) Spawn(static_cast<float>(i * 20), 100, 3);
    ASSERT_EQ(CollisionTree_Get(0)->Height(), 2);
    EXPECT_EQ(CollisionTree_PrepareObject(0), 2) << "one instance: fewer than the tree is high";
    EXPECT_FALSE(lone->m_Instflags & INSTFLAG_IN_COLLISION_TREE);

    EXPECT_EQ(CollisionTree_PrepareObject(1), 1);
    EXPECT_TRUE(Object_FindByIndex(1)->m_flags & OBJECT_FLAG_COLLISION_PARTICIPANT);
    for (CInstance* in : many) EXPECT_TRUE(CollisionTree_Contains(0, in, nullptr));
    // Now taking part, a moved instance follows in the tree.
    many[0]->SetPosition(500, 500);
    Instance_UpdateDirtyBBoxes();
    CInstanceBBox box;
    ASSERT_TRUE(CollisionTree_Contains(0, many[0], &box));
    EXPECT_EQ(box.left, 500);

    EXPECT_EQ(CollisionTree_PrepareObject(-3), 1);
    EXPECT_TRUE(g_CollisionAllInstances);
    EXPECT_TRUE(CollisionTree_Contains(0, lone, nullptr)) << "every instance from then on";
    EXPECT_EQ(CollisionTree_Count(0), 17);
}

TEST_F(CollisionListsTest, ManagedInstancesLeaveTheTreesWhileARollbackSessionRuns) {
    const int32_t sprite = AddSprite(8, 8);
    AddObject(0, sprite, OBJECT_FLAG_SOLID | OBJECT_FLAG_COLLISIONS | OBJECT_FLAG_MANAGED);
    AddObject(1, sprite, OBJECT_FLAG_SOLID | OBJECT_FLAG_COLLISIONS | OBJECT_FLAG_COLLISION_PARTICIPANT);
    CInstance* managed = Spawn(0, 0, 0);
    CInstance* plain = Spawn(0, 0, 1);
    ASSERT_TRUE(CollisionTree_Contains(0, managed, nullptr));

    Collision_IgnoreFlag21();
    EXPECT_TRUE(Collision_RollbackRunning());
    EXPECT_EQ(Collision_ExclusionMask(), 0x308003u);
    EXPECT_FALSE(CollisionTree_Contains(0, managed, nullptr));
    EXPECT_TRUE(CollisionTree_Contains(0, plain, nullptr));
    EXPECT_FALSE(Object_FindByIndex(1)->m_flags & OBJECT_FLAG_COLLISION_PARTICIPANT)
        << "prepared flags cleared";
    managed->SetPosition(40, 0);
    managed->ComputeBoundingBox(true);
    EXPECT_FALSE(CollisionTree_Contains(0, managed, nullptr)) << "not entered again by an update";

    Collision_IncludeFlag21();
    EXPECT_EQ(Collision_ExclusionMask(), 0x108003u);
    EXPECT_TRUE(CollisionTree_Contains(0, managed, nullptr));
}

TEST_F(CollisionListsTest, CollisionPairsAreKeptOnlyWhenSomethingNeedsThem) {
    struct Case {
        const char* what;
        uint64_t optionFlags2;
        bool managed;
        bool physics;
        int32_t keys;
    } cases[] = {
        {"nothing needs them", 0, false, false, 0},
        {"feature bit 57", 1ull << 57, false, false, 2},
        {"a managed object", 0, true, false, 2},
        {"a physics object", 0, false, true, 2},
    };
    for (const Case& c : cases) {
        Object_FreeAll();
        CObjectType* a = AddObject(0);
        CObjectType* b = AddObject(5);
        AddObject(9);
        a->AddOwnEvent(EVENT_COLLISION, 5);
        b->AddOwnEvent(EVENT_COLLISION, 5);
        b->AddOwnEvent(EVENT_COLLISION, 0);
        if (c.managed) b->m_flags |= OBJECT_FLAG_MANAGED;
        b->m_usesPhysics = c.physics;
        g_GameHeader.optionFlags2 = c.optionFlags2;
        CaptureConsole();
        CreateColPairs();

        EXPECT_TRUE(a->m_flags & OBJECT_FLAG_COLLISION_EVENT) << c.what;
        EXPECT_TRUE(b->m_flags & OBJECT_FLAG_COLLISION_EVENT) << c.what;
        EXPECT_FALSE(Object_FindByIndex(9)->m_flags & OBJECT_FLAG_COLLISION_EVENT) << c.what;
        const CollisionPairSet* pairs = CollisionPairs();
        EXPECT_EQ(pairs ? pairs->Count() : 0, c.keys) << c.what;
        if (pairs) {
            EXPECT_TRUE(pairs->Contains(int64_t{5} << 32 | 0)) << "larger index high";
            EXPECT_TRUE(pairs->Contains(int64_t{5} << 32 | 5));
            EXPECT_EQ(CollisionPair_Key(0, 5), CollisionPair_Key(5, 0));
        }
        const std::string line = std::string("CreateColPairs took [0-9]+\\.[0-9]{6}s [0-9]+ usecs for ") +
                                 std::to_string(Object_Number()) +
                                 " object types obj_col_numb=0 physobjcount=" + (c.keys ? "2" : "0") +
                                 " resizes 0 final size " + std::to_string(c.keys) + "\n";
        EXPECT_TRUE(std::regex_match(Console(), std::regex(line))) << c.what << ": " << Console();
    }
}

} // namespace
