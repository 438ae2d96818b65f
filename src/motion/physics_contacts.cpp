// The contacts a world records while it steps, and the queries of the contact being reported.
#include "base/console.h"
#include "motion/physics_box2d.h"
#include "world/instance.h"

void CRunnerContactListener::BeginContact(b2Contact* contact) {
    if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor())
        m_world->PushContact(contact);
}

void CRunnerContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse*) {
    m_world->PushContact(contact);
}

namespace {

void StoreManifold(PhysicsContact* record, int32_t slot, const b2Manifold& manifold,
                   const b2WorldManifold& world) {
    record->pointCount[slot] = manifold.pointCount;
    float* out = record->worldManifold[slot];
    out[0] = world.normal.x;
    out[1] = world.normal.y;
    out[2] = world.points[0].x;
    out[3] = world.points[0].y;
    out[4] = world.points[1].x;
    out[5] = world.points[1].y;
}

} // namespace

void CPhysicsWorld::PushContact(b2Contact* contact) {
    b2WorldManifold world;
    contact->GetWorldManifold(&world);
    const b2Manifold& manifold = *contact->GetManifold();
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    for (int32_t i = 0; i < m_contactCount; ++i) {
        PhysicsContact& record = m_contacts[static_cast<size_t>(i)];
        if (!((record.fixtureA == a && record.fixtureB == b) ||
              (record.fixtureA == b && record.fixtureB == a)))
            continue;
        if (record.manifoldCount >= PhysicsContact::kMaxManifolds) {
            g_pDebugConsole->Output("WARNING: Too many manifolds in collision\n");
            return;
        }
        StoreManifold(&record, record.manifoldCount++, manifold, world);
        return;
    }
    if (static_cast<size_t>(m_contactCount) == m_contacts.size()) {
        if (m_contacts.size() == m_contacts.capacity()) m_contacts.reserve(m_contacts.size() + 10);
        m_contacts.emplace_back();
    }
    PhysicsContact& record = m_contacts[static_cast<size_t>(m_contactCount++)];
    record.manifoldCount = 1;
    record.fixtureA = a;
    record.fixtureB = b;
    StoreManifold(&record, 0, manifold, world);
}

PhysicsContact* CPhysicsWorld::PopContact() {
    if (m_contactCount <= 0) return nullptr;
    return &m_contacts[static_cast<size_t>(--m_contactCount)];
}

void CPhysicsWorld::ForgetFixture(const b2Fixture* fixture) {
    // The records being dispatched lie beyond the count too: the current one is among them.
    for (PhysicsContact& record : m_contacts) {
        if (record.fixtureA == fixture) record.fixtureA = nullptr;
        if (record.fixtureB == fixture) record.fixtureB = nullptr;
    }
}

bool CPhysicsWorld::IsParty(const CInstance* instance) const {
    const PhysicsContact* c = m_currentContact;
    if (!c || !instance) return false;
    return (c->fixtureA && PhysicsBody_Instance(c->fixtureA->GetBody()) == instance) ||
           (c->fixtureB && PhysicsBody_Instance(c->fixtureB->GetBody()) == instance);
}

int32_t CPhysicsWorld::GetCollisionPointCount(const CInstance* instance) const {
    if (!IsParty(instance)) return 0;
    int32_t total = 0;
    for (int32_t m = 0; m < m_currentContact->manifoldCount; ++m) total += m_currentContact->pointCount[m];
    return total;
}

bool CPhysicsWorld::FindPoint(int32_t index, int32_t* manifold, int32_t* point) const {
    int32_t before = 0;
    for (int32_t m = 0; m < m_currentContact->manifoldCount; ++m) {
        const int32_t count = m_currentContact->pointCount[m];
        if (index >= before && index < before + count) {
            *manifold = m;
            *point = index - before;
            return true;
        }
        before += count;
    }
    return false;
}

bool CPhysicsWorld::GetCollisionPoint(const CInstance* instance, int32_t index, float* x, float* y) const {
    int32_t m, p;
    if (!IsParty(instance) || !FindPoint(index, &m, &p)) return false;
    *x = m_currentContact->worldManifold[m][2 + 2 * p] / m_pixelToMetres;
    *y = m_currentContact->worldManifold[m][3 + 2 * p] / m_pixelToMetres;
    return true;
}

bool CPhysicsWorld::GetCollisionNormal(const CInstance* instance, int32_t index, float* x, float* y) const {
    int32_t m, p;
    if (!IsParty(instance) || !FindPoint(index, &m, &p)) return false;
    const bool second =
        instance->m_pPhysicsObject && instance->m_pPhysicsObject->OwnsFixture(m_currentContact->fixtureB);
    const float sign = second ? -1.0f : 1.0f;
    *x = sign * m_currentContact->worldManifold[m][0];
    *y = sign * m_currentContact->worldManifold[m][1];
    return true;
}
