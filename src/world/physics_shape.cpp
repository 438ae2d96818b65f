// The physics body of an instance: made and freed by the motion layer (world/motion_hooks.h).
#include "world/instance.h"
#include "world/motion_hooks.h"

void CInstance::DestroyPhysicsBody() {
    if (!m_pPhysicsObject) return;
    if (g_MotionHooks.destroyBody) g_MotionHooks.destroyBody(m_pPhysicsObject);
    m_pPhysicsObject = nullptr;
}

void CInstance::RecreatePhysicsFixture(CRoom* room) {
    DestroyPhysicsBody();
    BuildPhysicsFixture(room);
}

void CInstance::BuildPhysicsFixture(CRoom* room) {
    if (g_MotionHooks.buildBody) g_MotionHooks.buildBody(this, room);
}
