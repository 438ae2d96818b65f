#include "motion/motion_hooks.h"

#include "motion/particle_assets.h"
#include "motion/path.h"
#include "motion/physics.h"
#include "motion/physics_body.h"
#include "world/motion_hooks.h"

void Motion_RegisterHooks() {
    MotionHooks& h = g_MotionHooks;
    h.createWorld = [](float pixelToMetres, int32_t updateSpeed, float gravityX, float gravityY) {
        auto* world = new CPhysicsWorld(pixelToMetres, updateSpeed);
        world->SetGravity(gravityX, gravityY);
        return world;
    };
    h.copyWorld = [](const CPhysicsWorld* world) { return new CPhysicsWorld(*world); };
    h.destroyWorld = [](CPhysicsWorld* world) { delete world; };
    h.buildBody = PhysicsBody_Build;
    h.destroyBody = PhysicsObject_Destroy;
    h.pathLength = [](int32_t index, float* length) {
        const CPath* path = Path_Get(index);
        if (!path) return false;
        *length = path->GetLength();
        return true;
    };
    h.pathPosition = [](int32_t index, float position) { return Path_Get(index)->GetPosition(position); };
    ParticleSystemAssets_RegisterLookups();
}
