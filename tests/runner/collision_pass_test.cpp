// The collision stage of the step on written games: Collision events once per pair and step, solid
// instances put back before their events, the integer-mode move after them, and which instances
// query the trees in the next pass.
#include <string>

#include "game_fixture.h"
#include "gfx/sprite.h"
#include "runner/step/collision_pass.h"
#include "runtime/txl/txl.h"
#include "world/collision_lists.h"
#include "world/event/event.h"

namespace {

using Lines = std::vector<std::string>;
using datafile::kEventCreate;

TXL_VAR(id);
TXL_VAR(x);
TXL_VAR(xprevious);
TXL_VAR(hspeed);

Lines& Log() {
    static Lines log;
    return log;
}

int Int(const txl::VarRef& ref) {
    return static_cast<int>(ref.Get().Real());
}

// Collision: "<id> hits <other id>", with both positions and previous positions.
TXL_EVENT(any, Collision) {
    TXL_ENTER_EVENT(any, Collision);
    Log().push_back(std::to_string(Int(c.Self(v_id))) + " hits " + std::to_string(Int(c.Other(v_id))) +
                    " at " + std::to_string(Int(c.Self(v_x))) + "/" +
                    std::to_string(Int(c.Self(v_xprevious))) + " and " + std::to_string(Int(c.Other(v_x))) +
                    "/" + std::to_string(Int(c.Other(v_xprevious))));
}

// Collision: logged, a place test where the instance stands (as place_free (x, y) would, which
// brings the boxes up to date), and the instance turns back.
TXL_EVENT(bouncer, Collision) {
    TXL_ENTER_EVENT(bouncer, Collision);
    auto* me = static_cast<CInstance*>(c.self);
    Log().push_back(std::to_string(me->id) + " bounces at " + std::to_string(Int(c.Self(v_x))) +
                    (me->PlaceFree(me->i_x, me->i_y) ? " (free)" : " (blocked)"));
    c.Self(v_hspeed) = -c.Self(v_hspeed).Get();
}

// Create: hspeed = 4.
TXL_EVENT(mover, Create_0) {
    TXL_ENTER_EVENT(mover, Create_0);
    c.Self(v_hspeed) = 4;
}

#define COLLISION_TEST_FUNCTIONS(X)                                                                          \
    X(txl_Object_any_Collision)                                                                              \
    X(txl_Object_bouncer_Collision)                                                                          \
    X(txl_Object_mover_Create_0)

const CompiledFunctionEntry kRows[] = {COLLISION_TEST_FUNCTIONS(TXL_ROW)};

class CollisionPassTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseRows(kRows, std::size(kRows), Log());
    }
    void TearDown() override {
        g_CollisionCompatibility = false;
        Collision_IncludeFlag21();
        GameTest::TearDown();
    }
    // Sprite 0: a 16 x 16 frame whose mask is the whole frame.
    void BeforeGameStart() override {
        CSprite* s = Sprite_Get(Sprite_AddNew("spr_box"));
        s->width = s->height = 16;
        s->bboxRight = s->bboxBottom = 15;
        s->frameCount = 1;
        s->collisionKind = SPRITE_COLLISION_BOX;
    }
    static datafile::DataFileWriter Game() { return NewGame(kRows, std::size(kRows)); }
    static datafile::ObjectDef& Object(datafile::DataFileWriter& w, const char* name) {
        datafile::ObjectDef& o = w.AddObject(name);
        o.sprite = 0;
        return o;
    }
};

// The parameter: whether obj_a's instance is made first.
class CollisionOrderTest : public CollisionPassTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CollisionOrderTest, TheObjectWithTheEventGetsItOncePerStepWhicheverInstanceCameFirst) {
    const bool aFirst = GetParam();
    datafile::DataFileWriter w = Game();
    Object(w, "obj_a").OnCollision("obj_b", "txl_Object_any_Collision");
    Object(w, "obj_b");
    datafile::RoomDef& room = w.AddRoom("rm");
    room.Instance(aFirst ? 10 : 0, 0, aFirst ? "obj_a" : "obj_b").id = aFirst ? 100001 : 100002;
    room.Instance(aFirst ? 0 : 10, 0, aFirst ? "obj_b" : "obj_a").id = aFirst ? 100002 : 100001;
    Start(w);
    Frames(3);
    const std::string hit = "100001 hits 100002 at 10/10 and 0/0";
    EXPECT_EQ(Log(), (Lines{hit, hit, hit}));
}
INSTANTIATE_TEST_SUITE_P(MadeFirst, CollisionOrderTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "A" : "B"; });

TEST_F(CollisionPassTest, SolidInstancesAreBackAtTheirPreviousPositionsInTheirEvents) {
    datafile::DataFileWriter w = Game();
    Object(w, "obj_a")
        .On(kEventCreate, 0, "txl_Object_mover_Create_0")
        .OnCollision("obj_b", "txl_Object_any_Collision");
    Object(w, "obj_b").solid = true;
    datafile::RoomDef& room = w.AddRoom("rm");
    room.Instance(0, 0, "obj_a").id = 100001;
    room.Instance(20, 0, "obj_b").id = 100002;
    Start(w);
    // x 4: the boxes only touch; x 8 overlaps: back to 4 for the event, and again every step.
    Frames(1);
    EXPECT_TRUE(Log().empty()) << Log().front();
    Frames(2);
    const std::string hit = "100001 hits 100002 at 4/4 and 20/20";
    EXPECT_EQ(Log(), (Lines{hit, hit}));
    EXPECT_EQ(Instance_FindById(100001)->i_x, 4);
}

// The parameter: integer collision boxes.
class CollisionModeTest : public CollisionPassTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CollisionModeTest, InIntegerModeASolidPairMovesOnByItsSpeedsAfterTheEvents) {
    const bool integer = GetParam();
    datafile::DataFileWriter w = Game();
    Object(w, "obj_a")
        .On(kEventCreate, 0, "txl_Object_mover_Create_0")
        .OnCollision("obj_b", "txl_Object_bouncer_Collision");
    Object(w, "obj_b").solid = true;
    datafile::RoomDef& room = w.AddRoom("rm");
    room.Instance(0, 0, "obj_a").id = 100001;
    room.Instance(20, 0, "obj_b").id = 100002;
    Start(w);
    g_CollisionCompatibility = integer;
    Frames(2);
    EXPECT_EQ(Log(), (Lines{"100001 bounces at 4 (free)"}));
    // Turned back in its event: in integer mode it moves on by its new speed at once, because the
    // boxes last computed (at the put-back places) no longer meet there.
    EXPECT_EQ(Instance_FindById(100001)->i_x, integer ? 0 : 4);
}
INSTANTIATE_TEST_SUITE_P(Boxes, CollisionModeTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Integer" : "Float";
                         });

TEST_F(CollisionPassTest, OnlyInstancesThatMovedOrCollidedQueryAgain) {
    datafile::DataFileWriter w = Game();
    Object(w, "obj_a").OnCollision("obj_b", "txl_Object_any_Collision");
    Object(w, "obj_b");
    datafile::RoomDef& room = w.AddRoom("rm");
    room.Instance(10, 0, "obj_a").id = 100001;
    room.Instance(0, 0, "obj_b").id = 100002;
    room.Instance(500, 0, "obj_a").id = 100003; // alone
    Start(w);
    Frames(1);
    const int32_t first = CollisionPass_Number() - 1;
    CInstance* a = Instance_FindById(100001);
    CInstance* b = Instance_FindById(100002);
    CInstance* alone = Instance_FindById(100003);
    EXPECT_EQ(alone->m_collisionPassStamp, first) << "made: it queried";
    EXPECT_FALSE(InstanceLinkList_Contains(&g_CollisionEventList, alone));

    Frames(1);
    EXPECT_EQ(alone->m_collisionPassStamp, first) << "still and alone: not queried again";
    EXPECT_EQ(std::max(a->m_collisionPassStamp, b->m_collisionPassStamp), first + 1) << "the pair queried";
    EXPECT_EQ(Log().size(), 2u);

    alone->SetPosition(600, 0);
    Frames(1);
    EXPECT_EQ(alone->m_collisionPassStamp, first + 2) << "moved: queried";
}

TEST_F(CollisionPassTest, UnderRollbackManagedPairsAreTestedInstanceByInstance) {
    datafile::DataFileWriter w = Game();
    datafile::ObjectDef& a = Object(w, "obj_a").OnCollision("obj_b", "txl_Object_any_Collision");
    a.managed = true;
    Object(w, "obj_b");
    datafile::RoomDef& room = w.AddRoom("rm");
    room.Instance(10, 0, "obj_a").id = 100001;
    room.Instance(0, 0, "obj_b").id = 100002;
    Start(w);
    Collision_IgnoreFlag21(); // a session starts: managed instances leave the trees
    ASSERT_FALSE(CollisionTree_Contains(0, Instance_FindById(100001), nullptr));
    Frames(2);
    const std::string hit = "100001 hits 100002 at 10/10 and 0/0";
    EXPECT_EQ(Log(), (Lines{hit, hit}));
}

} // namespace
