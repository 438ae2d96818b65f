// What rooms and instances ask of the motion layer above the world: a room's physics world, the
// physics bodies of instances and the paths instances follow. Motion fills the hooks at start-up
// (Motion_RegisterHooks); while they are empty no room has a physics world, no instance a body and
// no path exists.
#pragma once

#include <cstdint>

class CInstance;
class CPhysicsObject;
class CPhysicsWorld;
class CRoom;

// A point of an object's physics shape (the object's data).
struct PhysicsPoint {
    float x, y;
};

// A point on a path with its speed factor (100 = normal speed).
struct PathPoint {
    float x, y;
    float speed;
};

struct MotionHooks {
    // A room's physics world: its scale (metres per pixel), steps per second and gravity.
    CPhysicsWorld* (*createWorld)(float pixelToMetres, int32_t updateSpeed, float gravityX, float gravityY);
    // A world with another's settings and no bodies (a running room's, made from its definition's).
    CPhysicsWorld* (*copyWorld)(const CPhysicsWorld* world);
    void (*destroyWorld)(CPhysicsWorld* world);
    // Makes the instance's body from its object's shape data in the room's world (when the object
    // uses physics, its sprite exists and the room has a world), replacing any body it had.
    void (*buildBody)(CInstance* instance, CRoom* room);
    // Removes the body (with its joints and fixtures) from its world and frees it.
    void (*destroyBody)(CPhysicsObject* body);
    // The length of a path -> false when no path has the index.
    bool (*pathLength)(int32_t path, float* length);
    // The point at a position (clamped to 0..1) of an existing path.
    PathPoint (*pathPosition)(int32_t path, float position);
    // Editing an existing path (the motion planners record walks into paths): its points removed,
    // its kind (0 straight, 1 smooth), precision and closed flag set, a point {x, y, speed} added.
    void (*pathClear)(int32_t path);
    void (*pathSetKind)(int32_t path, int32_t kind);
    void (*pathSetPrecision)(int32_t path, int32_t precision);
    void (*pathSetClosed)(int32_t path, bool closed);
    void (*pathAddPoint)(int32_t path, float x, float y, float speed);
};
extern MotionHooks g_MotionHooks;
