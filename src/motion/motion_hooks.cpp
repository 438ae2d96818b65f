#include "motion/motion_hooks.h"

#include "motion/particle_assets.h"
#include "motion/particle_tables.h"
#include "motion/path.h"
#include "motion/physics.h"
#include "motion/physics_body.h"
#include "motion/physics_variables.h"
#include "world/layers/layer_hooks.h"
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
    h.pathClear = [](int32_t index) { Path_Get(index)->Clear(); };
    h.pathSetKind = [](int32_t index, int32_t kind) { Path_Get(index)->SetKind(kind); };
    h.pathSetPrecision = [](int32_t index, int32_t precision) { Path_Get(index)->SetPrecision(precision); };
    h.pathSetClosed = [](int32_t index, bool closed) { Path_Get(index)->SetClosed(closed); };
    h.pathAddPoint = [](int32_t index, float x, float y, float speed) {
        Path_Get(index)->AddPoint(x, y, speed);
    };
    // The particle systems of the layers' particle-system elements.
    g_LayerHooks.particleSystemExists = [](int32_t handle) {
        return ParticleSystemTable::Get(handle) != nullptr;
    };
    g_LayerHooks.particleAssetExists = [](int32_t asset) {
        return ParticleSystemAsset_Get(asset) != nullptr;
    };
    g_LayerHooks.particleSystemAsset = [](int32_t handle) {
        const CParticleSystem* system = ParticleSystemTable::Get(handle);
        return system ? system->m_asset : -1;
    };
    g_LayerHooks.particleInstantiate = [](int32_t asset, int32_t layerId, LayerElement* element,
                                          int32_t handle) {
        ParticleSystemAsset::Instantiate(asset, layerId, 0, element, handle);
    };
    ParticleSystemAssets_RegisterLookups();
    // The physics block of the built-in variables.
    PhysicsVariables_Provide();
}
