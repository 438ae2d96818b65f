#include <box2d/box2d.h>

#include <algorithm>

#include "motion/physics.h"
#include "world/world_fixture.h"

namespace {

class PhysicsShapeTest : public WorldTest {
protected:
    void SetUp() override {
        room_.m_pPhysicsWorld = new CPhysicsWorld(0.1f);
        object_ = AddObject(1, AddSprite(16, 16), OBJECT_FLAG_VISIBLE | OBJECT_FLAG_COLLISIONS, "obj_ball");
        object_->m_usesPhysics = true;
        object_->m_physicsDensity = 0.5f;
        object_->m_physicsFriction = 0.3f;
        object_->m_physicsRestitution = 0.2f;
        object_->m_physicsGroup = -2;
        object_->m_physicsSensor = true;
        object_->m_physicsAwake = true;
        CaptureConsole();
    }

    // The body's one fixture.
    static const b2Fixture& Fixture(const CInstance* instance) {
        return *instance->m_pPhysicsObject->m_body->GetFixtureList();
    }
    static int32_t BodyCount(const CRoom& room) { return room.m_pPhysicsWorld->m_world->GetBodyCount(); }

    CRoom room_;
    CObjectType* object_ = nullptr;
};

TEST_F(PhysicsShapeTest, CircleFromCentreAndRadius) {
    object_->m_physicsShape = 0;
    object_->m_physicsVertices = {{8, 6}, {5, 0}};
    CInstance* a = Make(0, 0, 1);
    a->SetImageXScale(2);
    a->SetImageYScale(2);
    a->BuildPhysicsFixture(&room_);
    ASSERT_NE(a->m_pPhysicsObject, nullptr);
    const b2Fixture& f = Fixture(a);
    ASSERT_EQ(f.GetType(), b2Shape::e_circle);
    EXPECT_FLOAT_EQ(f.GetShape()->m_radius, 0.1f * 5 * 2);
    EXPECT_EQ(a->m_pPhysicsObject->m_offsetX, -16);
    EXPECT_EQ(a->m_pPhysicsObject->m_offsetY, -12);
    // The body sits at the circle's centre: the instance less the offset, in metres.
    EXPECT_FLOAT_EQ(a->m_pPhysicsObject->m_body->GetPosition().x, 1.6f);
    EXPECT_FLOAT_EQ(a->m_pPhysicsObject->m_body->GetPosition().y, 1.2f);
    EXPECT_EQ(f.GetDensity(), 0.5f);
    EXPECT_EQ(f.GetFriction(), 0.3f);
    EXPECT_EQ(f.GetRestitution(), 0.2f);
    EXPECT_EQ(f.GetFilterData().groupIndex, -2);
    EXPECT_TRUE(f.IsSensor());
    EXPECT_EQ(a->m_pPhysicsObject->m_body->GetType(), b2_dynamicBody);
}

TEST_F(PhysicsShapeTest, PolygonScaledAndReversedWhenMirrored) {
    object_->m_physicsShape = 2;
    object_->m_physicsVertices = {{0, 0}, {10, 0}, {10, 20}};
    object_->m_physicsDensity = 0;
    object_->m_physicsKinematic = true;
    CInstance* a = Make(0, 0, 1);
    a->SetImageXScale(-1);
    a->BuildPhysicsFixture(&room_);
    ASSERT_NE(a->m_pPhysicsObject, nullptr);
    ASSERT_EQ(Fixture(a).GetType(), b2Shape::e_polygon);
    const auto* polygon = static_cast<const b2PolygonShape*>(Fixture(a).GetShape());
    ASSERT_EQ(polygon->m_count, 3);
    // The mirrored triangle (0, 0), (-1, 0), (-1, 2) in metres, in Box2D's own order.
    float minX = 0, maxY = 0;
    for (int i = 0; i < 3; ++i) {
        minX = std::min(minX, polygon->m_vertices[i].x);
        maxY = std::max(maxY, polygon->m_vertices[i].y);
    }
    EXPECT_FLOAT_EQ(minX, -1);
    EXPECT_FLOAT_EQ(maxY, 2);
    EXPECT_EQ(a->m_pPhysicsObject->m_offsetX, 0);
    EXPECT_EQ(a->m_pPhysicsObject->m_body->GetType(), b2_kinematicBody);
}

TEST_F(PhysicsShapeTest, ShapeErrorsLeaveNoBody) {
    struct Case {
        int32_t shape;
        std::vector<PhysicsPoint> points;
        float xscale, yscale;
        const char* text;
    } cases[] = {
        {0, {}, 1, 1, "Physics data with no vertices found, ignoring\n"},
        {0, {{1, 1}}, 1, 1, "Corrupt shape data for obj_ball\n"},
        {0,
         {{1, 1}, {4, 0}},
         1,
         2,
         "Image scale for physics object using circle collision should not vary across axes: obj_ball\n"},
    };
    for (const Case& c : cases) {
        object_->m_physicsShape = c.shape;
        object_->m_physicsVertices = c.points;
        CInstance* a = Make(0, 0, 1);
        a->SetImageXScale(c.xscale);
        a->SetImageYScale(c.yscale);
        Console().clear();
        a->BuildPhysicsFixture(&room_);
        EXPECT_EQ(a->m_pPhysicsObject, nullptr) << c.text;
        EXPECT_EQ(Console(), c.text);
    }
}

TEST_F(PhysicsShapeTest, NothingWithoutPhysicsWorldOrSprite) {
    object_->m_physicsVertices = {{0, 0}, {4, 0}};
    CInstance* a = Make(0, 0, 1);
    CRoom plain;
    a->BuildPhysicsFixture(&plain);
    a->BuildPhysicsFixture(nullptr);
    EXPECT_EQ(a->m_pPhysicsObject, nullptr);
    a->SetSpriteIndex(-1);
    a->BuildPhysicsFixture(&room_);
    EXPECT_EQ(a->m_pPhysicsObject, nullptr);
    EXPECT_EQ(Console(), "");
}

TEST_F(PhysicsShapeTest, RebuildingReplacesTheBody) {
    object_->m_physicsVertices = {{0, 0}, {4, 0}};
    CInstance* a = Make(0, 0, 1);
    a->BuildPhysicsFixture(&room_);
    a->BuildPhysicsFixture(&room_); // a second build does not leak the first body
    a->RecreatePhysicsFixture(&room_);
    ASSERT_NE(a->m_pPhysicsObject, nullptr);
    EXPECT_EQ(BodyCount(room_), 1) << "each build replaces the body before";
    // Changing to another physics object rebuilds the body in the current room.
    CurrentRoom = &room_;
    CObjectType* other = AddObject(2, AddSprite(8, 8));
    other->m_usesPhysics = true;
    other->m_physicsShape = 1;
    other->m_physicsVertices = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
    a->ChangeObject(2);
    ASSERT_NE(a->m_pPhysicsObject, nullptr);
    EXPECT_EQ(Fixture(a).GetType(), b2Shape::e_polygon);
    EXPECT_EQ(BodyCount(room_), 1);
}

} // namespace
