// The phy_ built-in variables through the registry, acting on real bodies: units (pixels, degrees,
// per-step speeds), the above-half flags, the read-only facts of a body, what each row needs and
// the check order of the writes with both texts, the contact rows outside a collision, and values
// that would poison the world.
#include <box2d/box2d.h>

#include <cmath>

#include "motion/physics.h"
#include "world/frame_timing.h"
#include "world/variable_fixture.h"

namespace {

class PhysicsVariableTest : public VariableTest {
protected:
    void SetUp() override {
        VariableTest::SetUp();
        Timing_SetFPS(60);
        room_.m_pPhysicsWorld = new CPhysicsWorld(0.1f, 60);
        CurrentRoom = &room_;
        CObjectType* object =
            AddObject(1, AddSprite(16, 16), OBJECT_FLAG_VISIBLE | OBJECT_FLAG_COLLISIONS, "obj_crate");
        object->m_usesPhysics = true;
        object->m_physicsShape = 1;
        // A 16-pixel square whose corner is the origin: its centre of mass lies off the body origin.
        object->m_physicsVertices = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
        object->m_physicsDensity = 0.5f;
        object->m_physicsAwake = true;
        AddObject(2, AddSprite(16, 16), OBJECT_FLAG_VISIBLE, "obj_plain");
        crate_ = Make(0, 0, 1);
        crate_->BuildPhysicsFixture(&room_);
        ASSERT_NE(crate_->m_pPhysicsObject, nullptr);
        body_ = crate_->m_pPhysicsObject->m_body;
    }
    void TearDown() override {
        Timing_SetFPS(0);
        VariableTest::TearDown();
    }

    static RValue Read(CInstance* self, const char* name, int32_t index = NoArrayIndex) {
        RValue out;
        RValue_InitUndefined(&out);
        EXPECT_TRUE(BuiltinVariable_Get(self, Builtin(name), index, &out)) << name;
        return out;
    }
    static double Real(CInstance* self, const char* name) {
        const RValue v = Read(self, name);
        EXPECT_EQ(v.kind, VALUE_REAL) << name;
        return v.val;
    }
    static bool Write(CInstance* self, const char* name, double value) {
        const RValue v = Number(value);
        return BuiltinVariable_Set(self, Builtin(name), NoArrayIndex, &v);
    }

    CInstance* crate_ = nullptr;
    b2Body* body_ = nullptr;
};

TEST_F(PhysicsVariableTest, RotationIsTheBodyAngleInDegreesAndTurnsWithoutMoving) {
    body_->SetTransform(b2Vec2(3, 4), PHYSICS_PI / 2);
    EXPECT_NEAR(Real(crate_, "phy_rotation"), 90, 1e-4);
    body_->SetTransform(b2Vec2(3, 4), 0);
    body_->SetAwake(false);
    EXPECT_TRUE(Write(crate_, "phy_rotation", 90));
    EXPECT_FLOAT_EQ(body_->GetAngle(), PHYSICS_PI / 2);
    EXPECT_EQ(body_->GetPosition(), b2Vec2(3, 4));
    EXPECT_TRUE(body_->IsAwake());
}

TEST_F(PhysicsVariableTest, PositionsVelocitiesAndSpeedsAreInPixelsAndSteps) {
    body_->SetTransform(b2Vec2(3, 4), 0);
    body_->SetLinearVelocity(b2Vec2(6, 0));
    body_->SetAngularVelocity(PHYSICS_PI);
    struct Case {
        const char* name;
        double expected;
    } reads[] = {{"phy_position_x", 30},
                 {"phy_position_y", 40},
                 {"phy_linear_velocity_x", 60},
                 {"phy_linear_velocity_y", 0},
                 {"phy_speed_x", 1},
                 {"phy_speed_y", 0},
                 {"phy_speed", 1},
                 {"phy_angular_velocity", 180}};
    for (const Case& c : reads) EXPECT_NEAR(Real(crate_, c.name), c.expected, 1e-4) << c.name;

    EXPECT_TRUE(Write(crate_, "phy_position_x", 50));
    EXPECT_EQ(body_->GetPosition(), b2Vec2(5, 4)) << "the other coordinate kept";
    EXPECT_TRUE(Write(crate_, "phy_position_y", -10));
    EXPECT_EQ(body_->GetPosition(), b2Vec2(5, -1));
    EXPECT_TRUE(Write(crate_, "phy_speed_y", 2));
    EXPECT_NEAR(body_->GetLinearVelocity().y, 12, 1e-5) << "2 pixels a step at 60 steps a second";
    EXPECT_EQ(body_->GetLinearVelocity().x, 6);
    EXPECT_TRUE(Write(crate_, "phy_linear_velocity_x", 30));
    EXPECT_NEAR(body_->GetLinearVelocity().x, 3, 1e-6);
    EXPECT_TRUE(Write(crate_, "phy_speed_x", -1));
    EXPECT_NEAR(body_->GetLinearVelocity().x, -6, 1e-5);
    EXPECT_TRUE(Write(crate_, "phy_linear_velocity_y", 0));
    EXPECT_NEAR(Real(crate_, "phy_speed"), 1, 1e-5);
    EXPECT_TRUE(Write(crate_, "phy_angular_velocity", 90));
    EXPECT_NEAR(body_->GetAngularVelocity(), PHYSICS_PI / 2, 1e-6);

    // The per-step speeds follow the game speed.
    Timing_SetFPS(30);
    EXPECT_NEAR(Real(crate_, "phy_speed_x"), -2, 1e-5);
}

TEST_F(PhysicsVariableTest, FlagsAreSetAboveHalfOfTheUnroundedNumber) {
    struct Case {
        const char* name;
        double value;
        bool set;
    } cases[] = {{"phy_bullet", 0.51, true},        {"phy_bullet", 0.5, false},
                 {"phy_fixed_rotation", 0.6, true}, {"phy_fixed_rotation", -1, false},
                 {"phy_active", 0.4, false},        {"phy_active", 1, true}};
    for (const Case& c : cases) {
        body_->SetAwake(false);
        EXPECT_TRUE(Write(crate_, c.name, c.value)) << c.name;
        EXPECT_EQ(Real(crate_, c.name), c.set ? 1 : 0) << c.name << " = " << c.value;
    }
    EXPECT_FALSE(body_->IsAwake()) << "the bullet flag wakes nothing";
    EXPECT_TRUE(Write(crate_, "phy_linear_damping", 0.25));
    EXPECT_TRUE(Write(crate_, "phy_angular_damping", 2));
    EXPECT_FLOAT_EQ(body_->GetLinearDamping(), 0.25f);
    EXPECT_EQ(Real(crate_, "phy_angular_damping"), 2);
}

TEST_F(PhysicsVariableTest, MassInertiaCentreTypeSleepAndPreviousPosition) {
    // A 1.6-metre square of density 0.5 from the origin: mass 1.28, centre (0.8, 0.8).
    const double mass = 1.28, side = 1.6;
    EXPECT_NEAR(Real(crate_, "phy_mass"), mass, 1e-5);
    // About the body origin: m a^2 / 6 about the centre, plus m |(0.8, 0.8)|^2.
    EXPECT_NEAR(Real(crate_, "phy_inertia"), mass * (side * side / 6 + 1.28), 1e-4);
    body_->SetTransform(b2Vec2(1, 2), 0);
    EXPECT_NEAR(Real(crate_, "phy_com_x"), 18, 1e-4);
    EXPECT_NEAR(Real(crate_, "phy_com_y"), 28, 1e-4);
    EXPECT_EQ(Real(crate_, "phy_dynamic"), 1);
    EXPECT_EQ(Real(crate_, "phy_kinematic"), 0);
    body_->SetAwake(false);
    EXPECT_EQ(Real(crate_, "phy_sleeping"), 1);
    crate_->m_pPhysicsObject->m_previousX = 0.5f;
    crate_->m_pPhysicsObject->m_previousY = -0.25f;
    EXPECT_EQ(Real(crate_, "phy_position_xprevious"), 5);
    EXPECT_EQ(Real(crate_, "phy_position_yprevious"), -2.5);
}

TEST_F(PhysicsVariableTest, RowsWithoutWhatTheyNeedReadUndefinedAndWritesSayWhyInOrder) {
    CInstance* plain = Make(0, 0, 2);
    const char* bodyRows[] = {"phy_rotation", "phy_position_x", "phy_speed_x", "phy_mass",
                              "phy_inertia",  "phy_bullet",     "phy_speed",   "phy_position_yprevious"};
    for (const char* name : bodyRows) EXPECT_EQ(Read(plain, name).kind, VALUE_UNDEFINED) << name;

    const std::string objectText =
        "Can not set the physics property for object \"obj_plain\", as physics have "
        "not been enabled for this object.";
    const std::string roomText = "Can not set any physics properties as physics has not been in this room.";
    EXPECT_EQ(ErrorOf([&] { Write(plain, "phy_speed_x", 1); }), objectText);
    EXPECT_EQ(ErrorOf([&] { Write(plain, "phy_rotation", 1); }), objectText);

    // A room without a world: the rows that need it read undefined, and their writes name the room
    // first, also for an instance without a body; the others still act on the body.
    CRoom bare;
    CurrentRoom = &bare;
    EXPECT_EQ(Read(crate_, "phy_speed_x").kind, VALUE_UNDEFINED);
    EXPECT_EQ(Read(crate_, "phy_com_x").kind, VALUE_UNDEFINED);
    EXPECT_EQ(Read(crate_, "phy_rotation").kind, VALUE_REAL);
    EXPECT_EQ(ErrorOf([&] { Write(plain, "phy_speed_x", 1); }), roomText);
    EXPECT_EQ(ErrorOf([&] { Write(crate_, "phy_position_x", 1); }), roomText);
    EXPECT_EQ(ErrorOf([&] { Write(crate_, "phy_rotation", 45); }), "<no error>");
    EXPECT_NEAR(body_->GetAngle(), PHYSICS_PI / 4, 1e-6);

    // No room at all: those writes do nothing and succeed.
    CurrentRoom = nullptr;
    body_->SetTransform(b2Vec2(1, 1), 0);
    EXPECT_TRUE(Write(crate_, "phy_position_x", 100));
    EXPECT_TRUE(Write(plain, "phy_linear_velocity_y", 100));
    EXPECT_EQ(body_->GetPosition(), b2Vec2(1, 1));
    EXPECT_EQ(Read(crate_, "phy_position_x").kind, VALUE_UNDEFINED);
    EXPECT_EQ(Read(crate_, "phy_collision_points").kind, VALUE_UNDEFINED);
    CurrentRoom = &room_;
}

TEST_F(PhysicsVariableTest, ContactRowsOutsideACollisionEvent) {
    EXPECT_EQ(Real(crate_, "phy_collision_points"), 0);
    for (const char* name : {"phy_collision_x", "phy_collision_y", "phy_col_normal_x", "phy_col_normal_y"}) {
        EXPECT_EQ(Read(crate_, name, 0).kind, VALUE_UNSET) << name << "[0] stays unset";
        EXPECT_EQ(ErrorOf([&] { Read(crate_, name, -1); }),
                  std::string("Invalid index passed to ") + name + " -1");
    }
    CRoom bare;
    CurrentRoom = &bare;
    EXPECT_EQ(Read(crate_, "phy_collision_points").kind, VALUE_UNDEFINED);
    EXPECT_EQ(Read(crate_, "phy_collision_x", 0).kind, VALUE_UNDEFINED);
    CurrentRoom = &room_;
}

TEST_F(PhysicsVariableTest, ValuesThatWouldPoisonTheWorldLeaveTheBodyAsItWas) {
    body_->SetTransform(b2Vec2(1, 2), 0.5f);
    body_->SetLinearVelocity(b2Vec2(3, 4));
    body_->SetLinearDamping(0.5f);
    const double nan = std::nan(""), inf = INFINITY;
    struct Case {
        const char* name;
        double value;
    } cases[] = {{"phy_position_x", nan},     {"phy_position_y", inf},        {"phy_rotation", -inf},
                 {"phy_speed_x", inf},        {"phy_linear_velocity_y", nan}, {"phy_angular_velocity", nan},
                 {"phy_linear_damping", nan}, {"phy_linear_damping", -60},    {"phy_angular_damping", inf},
                 {"phy_position_x", 1e300}};
    for (const Case& c : cases) EXPECT_TRUE(Write(crate_, c.name, c.value)) << c.name;
    EXPECT_EQ(body_->GetPosition(), b2Vec2(1, 2));
    EXPECT_EQ(body_->GetAngle(), 0.5f);
    EXPECT_EQ(body_->GetLinearVelocity(), b2Vec2(3, 4));
    EXPECT_EQ(body_->GetLinearDamping(), 0.5f);
    room_.m_pPhysicsWorld->Update(60, false);
    EXPECT_TRUE(std::isfinite(crate_->i_x) && std::isfinite(crate_->i_y));
}

} // namespace
