// Physics: fixtures, bodies and the room's world, over Box2D 2.4.
//
// Units: the world works in metres, seconds and radians; the runner in pixels, steps and degrees.
// A world's scale is metres per pixel. Body angles are Box2D's (with the room's y axis pointing
// down they turn clockwise on screen); an instance's image_angle is the negated body angle in
// degrees. Every body whose user data is an instance is that instance's physics object's body.
//
// LEAST(motion) until the physics code lands: a world steps, records contacts and raises the
// Collision events of its bodies; a body is made from an object's shape data only (one fixture,
// keeping its offset). Script-made fixture definitions, joints, particles, collision categories
// (every fixture touches every other), debug drawing, pausing and the assertion handler come with
// the physics code; Box2D 2.4 takes at most 8 polygon vertices, so a larger shape is reduced to 8.
#pragma once

#include <cstdint>
#include <vector>

#include "world/motion_hooks.h" // PhysicsPoint

class b2Body;
class b2Contact;
class b2Fixture;
class b2World;
class CInstance;
class CPhysicsWorld;
class CRunnerContactListener;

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

// The float pi of every angle conversion.
constexpr float PHYSICS_PI = 3.1415927f;

// A fixture definition: a shape in metres around the body origin and the settings a body takes.
class CPhysicsFixture {
public:
    void SetCircle(float radius);
    void SetPolygon(); // an empty polygon; points follow in order
    void AddPolygonPoint(float x, float y);
    // The body type a binding gives: dynamic with a density above 0, else kinematic when asked,
    // else static.
    int32_t BodyType() const;

    int32_t m_shape = PHYSICS_SHAPE_NONE;
    float m_radius = 0;
    std::vector<PhysicsPoint> m_points;
    float m_density = 0;
    float m_restitution = 0;
    float m_friction = 0.2f;
    float m_linearDamping = 0;
    float m_angularDamping = 0;
    int32_t m_collisionGroup = 0;
    bool m_sensor = false;
    bool m_awake = true;
    bool m_kinematic = false;
};

// An instance's body. The four setters keep the body as it is when a value is not finite: such a
// value would poison the world's step.
class CPhysicsObject {
public:
    CPhysicsObject(CPhysicsWorld* world, b2Body* body, float offsetX, float offsetY);
    // Destroys the body with its fixtures in its world, after the world's contacts forget them.
    ~CPhysicsObject();
    CPhysicsObject(const CPhysicsObject&) = delete;
    CPhysicsObject& operator=(const CPhysicsObject&) = delete;

    // Moves the body (metres), keeping its angle, and wakes it.
    void SetPosition(float x, float y);
    // Turns the body to the angle in degrees (not negated), keeping its position, and wakes it.
    void SetRotation(float degrees);
    // Metres per second: a static body given a speed becomes kinematic; a non-static body takes
    // the velocity; the body is woken.
    void SetLinearVelocity(float x, float y);
    // Degrees per second (radians inside) for a non-static body; the body is woken.
    void SetAngularVelocity(float degrees);
    // Whether the fixture is one of the body's.
    bool OwnsFixture(const b2Fixture* fixture) const;

    CPhysicsWorld* m_world;
    b2Body* m_body;    // its user data is the instance; null once the world has gone
    float m_offsetX;   // pixels from the body origin to the instance, in body space
    float m_offsetY;   //
    float m_previousX; // body position (metres) before the last world step
    float m_previousY; //
};

// One pair of touching fixtures recorded during a frame's world steps: up to 8 manifolds.
struct PhysicsContact {
    static constexpr int32_t kMaxManifolds = 8;
    int32_t manifoldCount;
    b2Fixture* fixtureA; // null once the fixture was destroyed
    b2Fixture* fixtureB;
    int32_t pointCount[kMaxManifolds];
    // Per manifold, in world metres: normal x, y; point 0 x, y; point 1 x, y.
    float worldManifold[kMaxManifolds][6];
};

class CPhysicsWorld {
public:
    // A world of a scale (metres per pixel) stepped at a speed (steps per second), gravity (0, 10).
    explicit CPhysicsWorld(float pixelToMetres, int32_t updateSpeed = 30);
    // A world with another's gravity, update speed, iterations and scale; no bodies.
    CPhysicsWorld(const CPhysicsWorld& other);
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;
    // The bodies still in the world leave their instances (their physics objects are freed).
    ~CPhysicsWorld();

    // Metres per second squared; unless both are 0, every dynamic body is woken.
    void SetGravity(float x, float y);
    float GravityX() const;
    float GravityY() const;

    // The body of an instance made from a fixture definition and an offset (pixels): at the
    // instance's position less the offset turned by the body angle (-image_angle), with the
    // definition's shape, settings and body type. Null, after a line on the debug console, when the
    // definition has no shape ("No fixture shape data present for %s\n") or a shape, position,
    // angle or setting no body can take ("Invalid physics shape data for %s\n").
    CPhysicsObject* CreateBody(CInstance* instance, const char* name, const CPhysicsFixture& fixture,
                               float offsetX, float offsetY);

    // The physics motion stage of a step at the game speed: paths (End Of Path events, non-dynamic
    // bodies following their instances), bodies of instances marked for deletion destroyed,
    // previous positions, the world steps (1 / fps seconds in steps of at most 1 / update speed),
    // instances moved to their bodies, then the Collision events of the recorded contacts.
    void Update(int32_t framesPerSecond, bool anyPath);

    // The contact stack: a contact joins the record of its fixture pair (either order) as one more
    // manifold, or a new record; records are taken last-pushed first and stay valid until the next
    // push.
    void PushContact(b2Contact* contact);
    PhysicsContact* PopContact();
    int32_t ContactCount() const { return m_contactCount; }
    // Clears the fixture in every record, so no event is raised for it.
    void ForgetFixture(const b2Fixture* fixture);

    // The contact being reported to a Collision event, as the instance sees it: 0 points and false
    // when there is none or the instance owns neither of its fixtures' bodies. A point index runs
    // over the manifolds in order; points are in pixels; a normal is unit length and negated when
    // the instance owns the second fixture.
    int32_t GetCollisionPointCount(const CInstance* instance) const;
    bool GetCollisionPoint(const CInstance* instance, int32_t index, float* x, float* y) const;
    bool GetCollisionNormal(const CInstance* instance, int32_t index, float* x, float* y) const;

    std::vector<PhysicsContact> m_contacts; // the contact stack's records
    int32_t m_contactCount = 0;             // records in use
    PhysicsContact* m_currentContact = nullptr;
    b2World* m_world;
    CRunnerContactListener* m_listener;
    int32_t m_updateSpeed;
    int32_t m_iterations = 10;
    float m_pixelToMetres;
    bool m_paused = false;

private:
    void Init();
    bool IsParty(const CInstance* instance) const;
    // The manifold holding point `index` of the current contact and the point's place in it.
    bool FindPoint(int32_t index, int32_t* manifold, int32_t* point) const;
};

// One step of a room's world at the game speed; anyPath: some instance follows a path.
void PhysicsWorld_Step(CPhysicsWorld* world, int32_t framesPerSecond, bool anyPath);

// Removes the body (with its fixtures) from its world and frees it.
void PhysicsObject_Destroy(CPhysicsObject* body);
