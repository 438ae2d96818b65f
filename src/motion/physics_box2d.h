// The Box2D side of the physics code, for its own files only: shapes built from fixture
// definitions and the instance a body belongs to.
//
// The Box2D build checks its inputs with assertions that end the process, so nothing reaches it
// that it would refuse: shapes, positions, angles and settings are checked here first.
#pragma once

#include <box2d/box2d.h>

#include "motion/physics.h"

class CInstance;

// The instance whose body this is (its user data), or null.
inline CInstance* PhysicsBody_Instance(const b2Body* body) {
    return body ? reinterpret_cast<CInstance*>(const_cast<b2Body*>(body)->GetUserData().pointer) : nullptr;
}

// The shape of a definition, in metres around the body origin -> false when it has none Box2D can
// take: a circle's radius must be finite (a mirrored one takes its size); a polygon's points must
// be finite and span an area once points closer than Box2D welds are merged, and it becomes their
// convex hull, cut down to Box2D's 8 vertices by dropping the corners that add least area.
bool PhysicsFixture_BuildShape(const CPhysicsFixture& fixture, b2CircleShape* circle, b2PolygonShape* polygon,
                               const b2Shape** shape);

inline bool Physics_IsFinite(float v) {
    return v - v == 0.0f; // false for NaN and the infinities
}
// A damping Box2D takes: finite and not negative.
inline bool Physics_IsDamping(float d) {
    return Physics_IsFinite(d) && d >= 0;
}

// Records the contacts a world step reports: a sensor contact when it begins, a solid one whenever
// it is solved.
class CRunnerContactListener : public b2ContactListener {
public:
    explicit CRunnerContactListener(CPhysicsWorld* world) : m_world(world) {}
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact*) override {}
    void PreSolve(b2Contact*, const b2Manifold*) override {}
    void PostSolve(b2Contact* contact, const b2ContactImpulse*) override;

    CPhysicsWorld* m_world;
};
