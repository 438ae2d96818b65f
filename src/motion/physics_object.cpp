// An instance's body: its setters and its end.
#include "motion/physics_box2d.h"

namespace {

bool Finite(float a, float b = 0) {
    return Physics_IsFinite(a) && Physics_IsFinite(b);
}

} // namespace

CPhysicsObject::CPhysicsObject(CPhysicsWorld* world, b2Body* body, float offsetX, float offsetY)
    : m_world(world), m_body(body), m_offsetX(offsetX), m_offsetY(offsetY) {
    const b2Vec2& p = body->GetPosition();
    m_previousX = p.x;
    m_previousY = p.y;
}

CPhysicsObject::~CPhysicsObject() {
    if (!m_body) return;
    for (b2Fixture* f = m_body->GetFixtureList(); f; f = f->GetNext()) m_world->ForgetFixture(f);
    m_body->GetUserData().pointer = 0;
    m_world->m_world->DestroyBody(m_body);
}

void CPhysicsObject::SetPosition(float x, float y) {
    if (!Finite(x, y)) return;
    m_body->SetTransform(b2Vec2(x, y), m_body->GetAngle());
    m_body->SetAwake(true);
}

void CPhysicsObject::SetRotation(float degrees) {
    const float radians = degrees * PHYSICS_PI / 180.0f;
    if (!Finite(radians)) return;
    m_body->SetTransform(m_body->GetPosition(), radians);
    m_body->SetAwake(true);
}

void CPhysicsObject::SetLinearVelocity(float x, float y) {
    if (!Finite(x, y)) return;
    const bool moving = x * x + y * y > 0;
    if (moving && m_body->GetType() == b2_staticBody) m_body->SetType(b2_kinematicBody);
    if (m_body->GetType() != b2_staticBody) {
        if (moving) m_body->SetAwake(true);
        m_body->SetLinearVelocity(b2Vec2(x, y));
    }
    m_body->SetAwake(true);
}

void CPhysicsObject::SetAngularVelocity(float degrees) {
    const float w = degrees * PHYSICS_PI / 180.0f;
    if (!Finite(w)) return;
    if (m_body->GetType() != b2_staticBody) {
        if (w * w > 0) m_body->SetAwake(true);
        m_body->SetAngularVelocity(w);
    }
    m_body->SetAwake(true);
}

bool CPhysicsObject::OwnsFixture(const b2Fixture* fixture) const {
    if (!m_body || !fixture) return false;
    for (const b2Fixture* f = m_body->GetFixtureList(); f; f = f->GetNext()) {
        if (f == fixture) return true;
    }
    return false;
}

void PhysicsObject_Destroy(CPhysicsObject* body) {
    delete body;
}
