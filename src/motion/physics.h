// Physics: fixtures, bodies and the room's world.
//
// LEAST(motion) until the physics code lands: a fixture records its shape and settings, and the world
// records the bodies it was asked to create (with their fixture, offset and body type); nothing is
// simulated yet.
#pragma once

#include <cstdint>
#include <vector>

#include "world/motion_hooks.h" // PhysicsPoint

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

class CPhysicsFixture {
public:
    void SetCircle(float radius);
    void SetPolygon(); // an empty polygon; points follow in order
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
    CPhysicsFixture m_fixture; // the shape the body was made with
    float m_offsetX = 0, m_offsetY = 0;
    int32_t m_bodyType = PHYSICS_BODY_STATIC;
};

class CPhysicsWorld {
public:
    // A world of a scale (metres per pixel) stepped at a speed (steps per second).
    explicit CPhysicsWorld(float pixelToMetres, int32_t updateSpeed = 30)
        : m_pixelToMetres(pixelToMetres), m_updateSpeed(updateSpeed) {}
    // A world with another's settings and no bodies (a running room's, made from its definition's).
    CPhysicsWorld(const CPhysicsWorld& other)
        : m_pixelToMetres(other.m_pixelToMetres), m_updateSpeed(other.m_updateSpeed),
          m_gravityX(other.m_gravityX), m_gravityY(other.m_gravityY) {}
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;

    void SetGravity(float x, float y) {
        m_gravityX = x;
        m_gravityY = y;
    }

    // The body of an instance made from a fixture and an offset; null (after "No fixture shape data
    // present for %s\n" with the name on the debug console) when the fixture has no shape.
    CPhysicsObject* CreateBody(CInstance* instance, const char* name, const CPhysicsFixture& fixture,
                               float offsetX, float offsetY);

    float m_pixelToMetres;
    int32_t m_updateSpeed;
    float m_gravityX = 0, m_gravityY = 0;
    int32_t m_bodiesCreated = 0;
    int32_t m_steps = 0; // steps taken (nothing is simulated yet)
};

// One step of a room's world at the game speed; anyPath: some instance follows a path (their End
// Of Path events come from the world's step). LEAST(motion): counts the step.
void PhysicsWorld_Step(CPhysicsWorld* world, int32_t framesPerSecond, bool anyPath);

// Removes the body (with its joints and fixtures) from its world and frees it.
void PhysicsObject_Destroy(CPhysicsObject* body);
