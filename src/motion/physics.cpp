#include "motion/physics.h"

#include "base/console.h"

void CPhysicsFixture::SetCircle(float radius) {
    m_shape = PHYSICS_SHAPE_CIRCLE;
    m_radius = radius;
    m_points.clear();
}

void CPhysicsFixture::SetPolygon() {
    m_shape = PHYSICS_SHAPE_POLYGON;
    m_points.clear();
}

void CPhysicsFixture::AddPolygonPoint(float x, float y) {
    m_points.push_back(PhysicsPoint{x, y});
}

CPhysicsObject* CPhysicsWorld::CreateBody(CInstance* instance, const char* name,
                                          const CPhysicsFixture& fixture, float offsetX, float offsetY) {
    if (fixture.m_shape == PHYSICS_SHAPE_NONE) {
        g_pDebugConsole->Output("No fixture shape data present for %s\n", name ? name : "");
        return nullptr;
    }
    auto* body = new CPhysicsObject();
    body->m_instance = instance;
    body->m_fixture = fixture;
    body->m_offsetX = offsetX;
    body->m_offsetY = offsetY;
    body->m_bodyType = fixture.m_density > 0 ? PHYSICS_BODY_DYNAMIC
                       : fixture.m_kinematic ? PHYSICS_BODY_KINEMATIC
                                             : PHYSICS_BODY_STATIC;
    ++m_bodiesCreated;
    return body;
}

void PhysicsObject_Destroy(CPhysicsObject* body) {
    delete body;
}

void PhysicsWorld_Step(CPhysicsWorld* world, int32_t, bool) {
    if (world) ++world->m_steps;
}
