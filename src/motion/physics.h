// Physics: fixtures, bodies and the room's world.
//
// Least form until the physics code lands: a fixture records its shape and settings, and the world
// records the bodies it was asked to create (with their fixture, offset and body type); nothing is
// simulated yet.
#pragma once

#include <cstdint>
#include <vector>

class CInstance;

enum PhysicsShapeKind : int32_t {
    PHYSICS_SHAPE_NONE = -1,
    PHYSICS_SHAPE_CIRCLE = 0,
    PHYSICS_SHAPE_POLYGON = 1,
};

enum PhysicsBodyType : int32_t {
    PHYSICS_BODY_STATIC = 0,
    PHYSICS_BODY_KINEMATIC = 1,
    PHYSICS_BODY_DYNAMIC = 2,
};

struct PhysicsPoint {
    float x, y;
};

class CPhysicsFixture {
public:
    void SetCircle(float radius);
    void SetPolygon();  // an empty polygon; points follow in order
    void AddPolygonPoint(float x, float y);

    int32_t m_shape = PHYSICS_SHAPE_NONE;
    float m_radius = 0;
    std::vector<PhysicsPoint> m_points;
    float m_density = 0;
    float m_restitution = 0;
    float m_friction = 0;
    float m_linearDamping = 0;
    float m_angularDamping = 0;
    int32_t m_collisionGroup = 0;
    bool m_sensor = false;
    bool m_awake = true;
    bool m_kinematic = false;
};

class CPhysicsObject {
public:
    CInstance* m_instance = nullptr;
    CPhysicsFixture m_fixture;  // the shape the body was made with
    float m_offsetX = 0, m_offsetY = 0;
    int32_t m_bodyType = PHYSICS_BODY_STATIC;
};

class CPhysicsWorld {
public:
    explicit CPhysicsWorld(float pixelToMetres) : m_pixelToMetres(pixelToMetres) {}

    // The body of an instance made from a fixture and an offset; null (after "No fixture shape data
    // present for %s\n" with the name on the debug console) when the fixture has no shape.
    CPhysicsObject* CreateBody(CInstance* instance, const char* name, const CPhysicsFixture& fixture, float offsetX,
                               float offsetY);

    float m_pixelToMetres;
    int32_t m_bodiesCreated = 0;
};

// Removes the body (with its joints and fixtures) from its world and frees it.
void PhysicsObject_Destroy(CPhysicsObject* body);
