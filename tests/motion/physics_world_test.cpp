// The physics world on Box2D: the motion stage's sub-steps, instances following their bodies,
// marked instances losing theirs, the contact stack and its queries, gravity, copies and the end of
// a world, and shape data Box2D could not take.
#include <box2d/box2d.h>

#include <cmath>

#include "motion/physics.h"
#include "world/world_fixture.h"

namespace {

class PhysicsWorldTest : public WorldTest {
protected:
    void SetUp() override {
        room_.m_pPhysicsWorld = new CPhysicsWorld(0.1f, 60);
        world_ = room_.m_pPhysicsWorld;
        CurrentRoom = &room_;
        object_ = AddObject(1, AddSprite(16, 16), OBJECT_FLAG_VISIBLE | OBJECT_FLAG_COLLISIONS, "obj_box");
        object_->m_usesPhysics = true;
        object_->m_physicsShape = 1;
        object_->m_physicsVertices = {{-8, -8}, {8, -8}, {8, 8}, {-8, 8}};
        object_->m_physicsDensity = 1;
        object_->m_physicsAwake = true;
        CaptureConsole();
    }

    // An instance of the object with its body, at a position (pixels).
    CInstance* Body(float x, float y) {
        CInstance* instance = Make(x, y, 1);
        instance->BuildPhysicsFixture(&room_);
        EXPECT_NE(instance->m_pPhysicsObject, nullptr);
        return instance;
    }
    static b2Body* B(const CInstance* instance) { return instance->m_pPhysicsObject->m_body; }
    int32_t BodyCount() const { return world_->m_world->GetBodyCount(); }

    CRoom room_;
    CPhysicsWorld* world_ = nullptr;
    CObjectType* object_ = nullptr;
};

TEST_F(PhysicsWorldTest, AFrameIsOneOverTheGameSpeedInStepsOfAtMostOneOverTheUpdateSpeed) {
    // Falling from rest under gravity 10, the speed after a frame is 10 x the time stepped.
    struct Case {
        int32_t updateSpeed, fps;
        float seconds;
    } cases[] = {{60, 60, 1 / 60.0f},   {90, 60, 1 / 60.0f}, {30, 60, 1 / 60.0f},
                 {60, 120, 1 / 120.0f}, {0, 60, 0},          {60, 0, 0}};
    for (const Case& c : cases) {
        world_->m_updateSpeed = c.updateSpeed;
        CInstance* a = Body(100, 100);
        B(a)->SetTransform(b2Vec2(5, 20), 0);
        world_->Update(c.fps, false);
        EXPECT_NEAR(B(a)->GetLinearVelocity().y, 10 * c.seconds, 1e-5f) << c.updateSpeed << " " << c.fps;
        // Every frame with a game speed puts the instance on its body, stepped or not.
        EXPECT_EQ(a->i_x, c.fps > 0 ? 50.0f : 100.0f) << c.fps;
        EXPECT_NEAR(a->i_y, c.fps > 0 ? B(a)->GetPosition().y / 0.1f : 100.0f, 1e-3f) << c.fps;
        a->DestroyPhysicsBody();
    }
}

TEST_F(PhysicsWorldTest, InstancesTakeTheirBodysPlaceTurnedOffsetAndNegatedAngle) {
    world_->SetGravity(0, 0);
    CInstance* a = Body(50, 60);
    a->m_pPhysicsObject->m_offsetX = 10; // a circle's centre lies 10 pixels left of the instance
    B(a)->SetTransform(b2Vec2(3, 4), PHYSICS_PI / 2);
    world_->Update(60, false);
    // The offset turned by the body angle: (10, 0) becomes (0, 10).
    EXPECT_NEAR(a->i_x, 30, 1e-3f);
    EXPECT_NEAR(a->i_y, 50, 1e-3f);
    EXPECT_NEAR(a->i_imageangle, -90, 1e-3f);
    EXPECT_TRUE(a->m_Instflags & INSTFLAG_BBOX_DIRTY);
    EXPECT_EQ(a->m_pPhysicsObject->m_previousX, 3.0f) << "where the body was before the step";
    EXPECT_EQ(a->m_pPhysicsObject->m_previousY, 4.0f);
}

TEST_F(PhysicsWorldTest, ABodyStartsAtTheInstanceLessItsTurnedOffsetAtTheNegatedImageAngle) {
    object_->m_physicsShape = 0;
    object_->m_physicsVertices = {{8, 0}, {4, 0}}; // centre (8, 0), radius 4
    CInstance* a = Make(100, 100, 1);
    a->SetImageAngle(90);
    a->BuildPhysicsFixture(&room_);
    ASSERT_NE(a->m_pPhysicsObject, nullptr);
    EXPECT_NEAR(B(a)->GetAngle(), -PHYSICS_PI / 2, 1e-6f);
    // The offset (-8, 0) turned by -90 degrees is (0, 8): the body lies 8 pixels above.
    EXPECT_NEAR(B(a)->GetPosition().x, 10, 1e-5f);
    EXPECT_NEAR(B(a)->GetPosition().y, 9.2f, 1e-5f);
    world_->SetGravity(0, 0);
    world_->Update(60, false);
    EXPECT_NEAR(a->i_x, 100, 1e-3f) << "and the step puts the instance back where it was";
    EXPECT_NEAR(a->i_y, 100, 1e-3f);
}

TEST_F(PhysicsWorldTest, MarkedInstancesLoseTheirBodiesBeforeTheStep) {
    CInstance* kept = Body(0, 0);
    CInstance* marked = Body(100, 0);
    marked->m_Instflags |= INSTFLAG_MARKED;
    world_->Update(60, false);
    EXPECT_EQ(marked->m_pPhysicsObject, nullptr);
    EXPECT_NE(kept->m_pPhysicsObject, nullptr);
    EXPECT_EQ(BodyCount(), 1);
    world_->Update(0, true);
    EXPECT_NE(kept->m_pPhysicsObject, nullptr) << "a game speed of 0 does nothing";
}

TEST_F(PhysicsWorldTest, GravityWakesDynamicBodiesUnlessItIsZero) {
    CInstance* a = Body(0, 0);
    B(a)->SetAwake(false);
    world_->SetGravity(0, 0);
    EXPECT_FALSE(B(a)->IsAwake());
    world_->SetGravity(0, -3);
    EXPECT_TRUE(B(a)->IsAwake());
    EXPECT_EQ(world_->GravityY(), -3.0f);

    world_->m_iterations = 4;
    CPhysicsWorld copy(*world_);
    EXPECT_EQ(copy.GravityY(), -3.0f);
    EXPECT_EQ(copy.m_updateSpeed, 60);
    EXPECT_EQ(copy.m_iterations, 4);
    EXPECT_EQ(copy.m_pixelToMetres, 0.1f);
    EXPECT_EQ(copy.m_world->GetBodyCount(), 0) << "no bodies are copied";
}

TEST_F(PhysicsWorldTest, TouchingFixturesMakeOneRecordPerPairWithAManifoldPerStep) {
    world_->SetGravity(0, 0);
    CInstance* a = Body(0, 0);
    CInstance* b = Body(12, 0); // overlapping by 4 pixels
    CInstance* outsider = Body(500, 500);
    for (int i = 0; i < 3; ++i) world_->m_world->Step(1 / 60.0f, 10, 10);
    ASSERT_EQ(world_->ContactCount(), 1);
    PhysicsContact* record = world_->PopContact();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->manifoldCount, 3);
    EXPECT_EQ(world_->PopContact(), nullptr);

    world_->m_currentContact = record;
    const int32_t points = world_->GetCollisionPointCount(a);
    EXPECT_GE(points, 3);
    EXPECT_EQ(world_->GetCollisionPointCount(b), points);
    EXPECT_EQ(world_->GetCollisionPointCount(outsider), 0);
    float ax, ay, bx, by;
    ASSERT_TRUE(world_->GetCollisionNormal(a, 0, &ax, &ay));
    ASSERT_TRUE(world_->GetCollisionNormal(b, 0, &bx, &by));
    EXPECT_FLOAT_EQ(ax, -bx) << "each sees the normal towards the other";
    EXPECT_FLOAT_EQ(ay, -by);
    EXPECT_NEAR(std::fabs(ax), 1, 1e-5f);
    // The normal points from the asking instance towards the other: a lies left of b.
    EXPECT_GT(ax, 0);
    float px, py;
    ASSERT_TRUE(world_->GetCollisionPoint(a, points - 1, &px, &py));
    EXPECT_GT(px, 0) << "in pixels, between the two";
    EXPECT_LT(px, 12);
    EXPECT_FALSE(world_->GetCollisionPoint(a, points, &px, &py));
    EXPECT_FALSE(world_->GetCollisionPoint(outsider, 0, &px, &py));
    EXPECT_FALSE(world_->GetCollisionNormal(outsider, 0, &px, &py));

    // A fixture destroyed while its record is reported is forgotten.
    b->DestroyPhysicsBody();
    EXPECT_EQ(record->fixtureB == nullptr || record->fixtureA == nullptr, true);
    EXPECT_EQ(world_->GetCollisionPointCount(b), 0);
    world_->m_currentContact = nullptr;
    EXPECT_EQ(world_->GetCollisionPointCount(a), 0);
}

TEST_F(PhysicsWorldTest, ANinthManifoldOfAPairInOneFrameIsDroppedWithAWarning) {
    world_->SetGravity(0, 0);
    Body(0, 0);
    Body(12, 0);
    for (int i = 0; i < 9; ++i) world_->m_world->Step(1 / 60.0f, 10, 10);
    EXPECT_EQ(Console(), "WARNING: Too many manifolds in collision\n");
    ASSERT_EQ(world_->ContactCount(), 1);
    EXPECT_EQ(world_->PopContact()->manifoldCount, 8);
    // The motion stage empties the stack and leaves no contact being reported.
    world_->Update(60, false);
    EXPECT_EQ(world_->ContactCount(), 0);
    EXPECT_EQ(world_->m_currentContact, nullptr);
}

TEST_F(PhysicsWorldTest, TheWorldsEndTakesThePhysicsObjectsOfItsBodies) {
    CInstance* a = Body(0, 0);
    delete room_.m_pPhysicsWorld;
    room_.m_pPhysicsWorld = nullptr;
    EXPECT_EQ(a->m_pPhysicsObject, nullptr);
    a->DestroyPhysicsBody(); // nothing left to free
}

TEST_F(PhysicsWorldTest, ShapesAndNumbersBox2DWouldRefuseMakeNoBody) {
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        int32_t shape;
        std::vector<PhysicsPoint> points;
        float x, linearDamping;
    } cases[] = {
        {"two polygon points", 1, {{0, 0}, {8, 0}}, 0, 0},
        {"points on a line", 1, {{0, 0}, {8, 0}, {16, 0}}, 0, 0},
        {"points Box2D would weld", 1, {{0, 0}, {0.01f, 0}, {0.01f, 0.01f}}, 0, 0},
        {"a speck far from the origin", 1, {{20000, 20000}, {20000.1f, 20000}, {20000.1f, 20000.1f}}, 0, 0},
        {"a point that is no number", 1, {{0, 0}, {8, 0}, {nan, 8}}, 0, 0},
        {"an instance that is nowhere", 1, {{0, 0}, {8, 0}, {8, 8}}, nan, 0},
        {"a negative damping", 0, {{0, 0}, {4, 0}}, 0, -1},
        {"a radius that is no number", 0, {{0, 0}, {nan, 0}}, 0, 0},
    };
    for (const Case& c : cases) {
        object_->m_physicsShape = c.shape;
        object_->m_physicsVertices = c.points;
        object_->m_physicsLinearDamping = c.linearDamping;
        CInstance* a = Make(c.x, 0, 1);
        Console().clear();
        a->BuildPhysicsFixture(&room_);
        EXPECT_EQ(a->m_pPhysicsObject, nullptr) << c.what;
        EXPECT_EQ(Console(), "Invalid physics shape data for obj_box\n") << c.what;
    }
    EXPECT_EQ(BodyCount(), 0);
}

TEST_F(PhysicsWorldTest, APolygonOfMoreCornersThanBox2DTakesIsCutDownToEight) {
    object_->m_physicsVertices.clear();
    for (int i = 0; i < 12; ++i) {
        const float a = 2 * PHYSICS_PI * static_cast<float>(i) / 12;
        object_->m_physicsVertices.push_back({20 * std::cos(a), 20 * std::sin(a)});
    }
    object_->m_physicsVertices.push_back({0, 0}); // inside: not a corner
    CInstance* a = Body(0, 0);
    const auto* polygon = static_cast<const b2PolygonShape*>(B(a)->GetFixtureList()->GetShape());
    EXPECT_EQ(polygon->m_count, 8);
    // Still close to the whole shape: the 12-gon's area is 3 x 20^2 pixels.
    b2MassData mass;
    polygon->ComputeMass(&mass, 1);
    EXPECT_GT(mass.mass, 0.9f * 3 * 4) << "area in square metres at 0.1 metres a pixel";
}

TEST_F(PhysicsWorldTest, SettersKeepTheBodyForValuesThatAreNotFinite) {
    CInstance* a = Body(0, 0);
    CPhysicsObject* o = a->m_pPhysicsObject;
    o->SetPosition(1, 2);
    o->SetRotation(90);
    o->SetLinearVelocity(3, 4);
    o->SetAngularVelocity(180);
    const float inf = INFINITY, nan = std::nanf("");
    o->SetPosition(nan, 5);
    o->SetPosition(5, inf);
    o->SetRotation(inf);
    o->SetRotation(3e38f); // finite, but not in radians
    o->SetLinearVelocity(-inf, 0);
    o->SetAngularVelocity(nan);
    EXPECT_EQ(B(a)->GetPosition(), b2Vec2(1, 2));
    EXPECT_NEAR(B(a)->GetAngle(), PHYSICS_PI / 2, 1e-6f);
    EXPECT_EQ(B(a)->GetLinearVelocity(), b2Vec2(3, 4));
    EXPECT_NEAR(B(a)->GetAngularVelocity(), PHYSICS_PI, 1e-6f);
    world_->Update(60, false);
    EXPECT_TRUE(std::isfinite(a->i_x) && std::isfinite(a->i_y));
}

TEST_F(PhysicsWorldTest, AStaticBodyGivenASpeedBecomesKinematic) {
    object_->m_physicsDensity = 0;
    CInstance* a = Body(0, 0);
    ASSERT_EQ(B(a)->GetType(), b2_staticBody);
    a->m_pPhysicsObject->SetAngularVelocity(90);
    EXPECT_EQ(B(a)->GetAngularVelocity(), 0) << "a static body does not turn";
    a->m_pPhysicsObject->SetLinearVelocity(0, 0);
    EXPECT_EQ(B(a)->GetType(), b2_staticBody);
    a->m_pPhysicsObject->SetLinearVelocity(1, 0);
    EXPECT_EQ(B(a)->GetType(), b2_kinematicBody);
    EXPECT_EQ(B(a)->GetLinearVelocity(), b2Vec2(1, 0));
}

} // namespace
