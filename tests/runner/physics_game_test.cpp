// Physics in a running game: a room with a world, two objects whose shape data gives their
// instances bodies, placed overlapping. The world's step reports their contact, and the Collision
// events read it through the phy_ variables.
#include <gmock/gmock.h>

#include <cmath>

#include "game_fixture.h"
#include "motion/physics.h"

namespace {

TXL_VAR(phy_collision_points);
TXL_VAR(phy_collision_x);
TXL_VAR(phy_col_normal_x);
TXL_VAR(phy_col_normal_y);
TXL_VAR(phy_position_x);

struct Seen {
    int32_t self;
    double points, x, normalX, normalY;
};
std::vector<Seen>& Log() {
    static std::vector<Seen> log;
    return log;
}

void Record(txl::Script& c) {
    Log().push_back({static_cast<CInstance*>(c.self)->i_objectindex,
                     c.Self(v_phy_collision_points).Get().Real(), c.Self(v_phy_collision_x)[0].Get().Real(),
                     c.Self(v_phy_col_normal_x)[0].Get().Real(), c.Self(v_phy_col_normal_y)[0].Get().Real()});
}

TXL_EVENT(ball, Collision_crate) {
    TXL_ENTER_EVENT(ball, Collision_crate);
    Record(c);
}
TXL_EVENT(crate, Collision_ball) {
    TXL_ENTER_EVENT(crate, Collision_ball);
    Record(c);
}

#define PHYSICS_GAME_FUNCTIONS(X) X(txl_Object_ball_Collision_crate) X(txl_Object_crate_Collision_ball)

const CompiledFunctionEntry kRows[] = {PHYSICS_GAME_FUNCTIONS(TXL_ROW)};

class PhysicsGameTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseRows(kRows, std::size(kRows), Log());
    }
    // The sprite the objects show: bodies are made for instances whose sprite exists.
    void BeforeGameStart() override {
        const int32_t sprite = Sprite_AddNew("spr_box");
        Sprite_Get(sprite)->width = Sprite_Get(sprite)->height = 16;
    }
};

TEST_F(PhysicsGameTest, TheContactOfTwoOverlappingBodiesReachesBothCollisionEvents) {
    datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
    auto physicsObject = [&w](const char* name, const char* other, const char* code) {
        datafile::ObjectDef& o = w.AddObject(name);
        o.sprite = 0;
        o.physics.enabled = true;
        o.physics.shape = 1;
        o.physics.density = 1;
        o.physics.linearDamping = o.physics.angularDamping = 0;
        o.physics.vertices = {{-8, -8}, {8, -8}, {8, 8}, {-8, 8}};
        o.OnCollision(other, code);
    };
    physicsObject("obj_ball", "obj_crate", "txl_Object_ball_Collision_crate");
    physicsObject("obj_crate", "obj_ball", "txl_Object_crate_Collision_ball");
    datafile::RoomDef& room = w.AddRoom("rm_physics");
    room.physicsWorld = true;
    room.gravityX = room.gravityY = 0;
    room.pixToMeters = 0.1f;
    room.Instance(100, 100, "obj_ball");
    room.Instance(112, 100, "obj_crate"); // 4 pixels into the ball
    Start(w);
    ASSERT_NE(CurrentRoom->m_pPhysicsWorld, nullptr);
    CInstance* ball = CurrentRoom->m_active.first;
    ASSERT_NE(ball, nullptr);
    ASSERT_NE(ball->m_pPhysicsObject, nullptr);

    Frames(1);
    ASSERT_EQ(Log().size(), 2u) << "one event each in the frame";
    const Seen& a = Log()[0];
    const Seen& b = Log()[1];
    EXPECT_NE(a.self, b.self);
    for (const Seen& s : Log()) {
        EXPECT_GE(s.points, 1);
        EXPECT_GT(s.x, 100) << "a point between the two, in pixels";
        EXPECT_LT(s.x, 112);
    }
    EXPECT_EQ(a.points, b.points);
    EXPECT_DOUBLE_EQ(a.normalX, -b.normalX) << "opposite normals";
    EXPECT_DOUBLE_EQ(a.normalY, -b.normalY);
    EXPECT_NEAR(std::fabs(a.normalX), 1, 1e-5);
    // The normal points from the reading instance towards the other: the ball lies on the left.
    const Seen& fromBall = a.self == 0 ? a : b;
    EXPECT_GT(fromBall.normalX, 0);

    // Outside the events no contact is reported; the bodies were pushed apart and the instances
    // followed them.
    txl::Script c("probe", ball, ball);
    EXPECT_EQ(c.Self(v_phy_collision_points).Get().Real(), 0);
    EXPECT_LT(ball->i_x, 100);
    EXPECT_FLOAT_EQ(c.Self(v_phy_position_x).Get().Real(), ball->i_x);
}

} // namespace
