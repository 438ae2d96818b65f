// A room's physics world: its making and ending, gravity, bodies made for instances, and the
// physics motion stage of the step.
#include <cmath>

#include "base/console.h"
#include "motion/physics_box2d.h"
#include "world/event/event.h"
#include "world/event/perform_event.h"
#include "world/instance.h"
#include "world/room.h"

namespace {

// (x, y) turned by the angle in radians.
void Rotate(float angle, float* x, float* y) {
    if (*x == 0 && *y == 0) return;
    const float c = std::cos(angle), s = std::sin(angle);
    const float rx = *x * c - *y * s;
    const float ry = *x * s + *y * c;
    *x = rx;
    *y = ry;
}

} // namespace

CPhysicsWorld::CPhysicsWorld(float pixelToMetres, int32_t updateSpeed)
    : m_world(new b2World(b2Vec2(0, 10))), m_updateSpeed(updateSpeed), m_pixelToMetres(pixelToMetres) {
    Init();
}

CPhysicsWorld::CPhysicsWorld(const CPhysicsWorld& other)
    : m_world(new b2World(other.m_world->GetGravity())), m_updateSpeed(other.m_updateSpeed),
      m_iterations(other.m_iterations), m_pixelToMetres(other.m_pixelToMetres) {
    Init();
}

void CPhysicsWorld::Init() {
    m_contacts.reserve(10);
    m_listener = new CRunnerContactListener(this);
    m_world->SetContactListener(m_listener);
}

CPhysicsWorld::~CPhysicsWorld() {
    m_world->SetContactListener(nullptr);
    delete m_listener;
    // Instances keep no physics object of a world that has gone.
    for (b2Body* body = m_world->GetBodyList(); body;) {
        b2Body* next = body->GetNext();
        CInstance* instance = PhysicsBody_Instance(body);
        if (instance && instance->m_pPhysicsObject && instance->m_pPhysicsObject->m_body == body) {
            delete instance->m_pPhysicsObject;
            instance->m_pPhysicsObject = nullptr;
        }
        body = next;
    }
    delete m_world;
}

void CPhysicsWorld::SetGravity(float x, float y) {
    m_world->SetGravity(b2Vec2(x, y));
    if (x == 0 && y == 0) return;
    for (b2Body* body = m_world->GetBodyList(); body; body = body->GetNext()) {
        if (body->GetType() == b2_dynamicBody) body->SetAwake(true);
    }
}

float CPhysicsWorld::GravityX() const {
    return m_world->GetGravity().x;
}
float CPhysicsWorld::GravityY() const {
    return m_world->GetGravity().y;
}

CPhysicsObject* CPhysicsWorld::CreateBody(CInstance* instance, const char* name,
                                          const CPhysicsFixture& fixture, float offsetX, float offsetY) {
    if (!name) name = "";
    if (fixture.m_shape == PHYSICS_SHAPE_NONE) {
        g_pDebugConsole->Output("No fixture shape data present for %s\n", name);
        return nullptr;
    }
    b2CircleShape circle;
    b2PolygonShape polygon;
    const b2Shape* shape = nullptr;
    const float angle = -instance->i_imageangle * PHYSICS_PI / 180.0f;
    float ox = offsetX, oy = offsetY;
    Rotate(angle, &ox, &oy);
    const b2Vec2 position((instance->i_x - ox) * m_pixelToMetres, (instance->i_y - oy) * m_pixelToMetres);
    if (!PhysicsFixture_BuildShape(fixture, &circle, &polygon, &shape) || !position.IsValid() ||
        !Physics_IsFinite(angle) || !Physics_IsDamping(fixture.m_linearDamping) ||
        !Physics_IsDamping(fixture.m_angularDamping) || !Physics_IsFinite(fixture.m_density) ||
        !Physics_IsFinite(fixture.m_friction) || !Physics_IsFinite(fixture.m_restitution)) {
        g_pDebugConsole->Output("Invalid physics shape data for %s\n", name);
        return nullptr;
    }

    b2BodyDef def;
    static constexpr b2BodyType kTypes[] = {b2_staticBody, b2_kinematicBody, b2_dynamicBody};
    def.type = kTypes[fixture.BodyType()];
    def.position = position;
    def.angle = angle;
    def.linearDamping = fixture.m_linearDamping;
    def.angularDamping = fixture.m_angularDamping;
    def.allowSleep = true;
    def.awake = fixture.m_awake;
    def.userData.pointer = reinterpret_cast<uintptr_t>(instance);
    b2Body* body = m_world->CreateBody(&def);

    b2FixtureDef fixtureDef;
    fixtureDef.shape = shape;
    fixtureDef.density = fixture.m_density;
    fixtureDef.friction = fixture.m_friction < 0 ? 0 : fixture.m_friction;
    fixtureDef.restitution = fixture.m_restitution;
    fixtureDef.isSensor = fixture.m_sensor;
    fixtureDef.filter.groupIndex = static_cast<int16>(fixture.m_collisionGroup);
    body->CreateFixture(&fixtureDef);
    return new CPhysicsObject(this, body, offsetX, offsetY);
}

void CPhysicsWorld::Update(int32_t fps, bool anyPath) {
    if (fps <= 0) return;
    CRoom* room = CurrentRoom;
    if (anyPath && room) {
        for (CInstance* instance = room->m_active.first; instance;) {
            CInstance* next = instance->m_pNext;
            if (instance->pPath) {
                if (instance->AdvancePath())
                    PerformEventGuarded(instance, instance, EVENT_OTHER, OTHER_END_OF_PATH);
                CPhysicsObject* object = instance->m_pPhysicsObject;
                if (object && object->m_body->GetType() != b2_dynamicBody)
                    object->SetPosition(instance->i_x * m_pixelToMetres, instance->i_y * m_pixelToMetres);
            }
            instance = next;
        }
    }
    if (m_paused) return;

    for (b2Body* body = m_world->GetBodyList(); body;) {
        b2Body* next = body->GetNext();
        CInstance* instance = PhysicsBody_Instance(body);
        if (instance && instance->m_pPhysicsObject) {
            if (instance->m_Instflags & INSTFLAG_MARKED) {
                delete instance->m_pPhysicsObject;
                instance->m_pPhysicsObject = nullptr;
            } else {
                instance->m_pPhysicsObject->m_previousX = body->GetPosition().x;
                instance->m_pPhysicsObject->m_previousY = body->GetPosition().y;
            }
        }
        body = next;
    }

    // 1 / fps seconds in steps of at most 1 / update speed.
    float steps = static_cast<float>(m_updateSpeed) / static_cast<float>(fps);
    const float dt = 1.0f / static_cast<float>(m_updateSpeed);
    while (steps > 0) {
        m_world->Step(steps > 1 ? dt : steps * dt, m_iterations, m_iterations);
        steps -= 1;
    }
    m_world->ClearForces();

    for (b2Body* body = m_world->GetBodyList(); body; body = body->GetNext()) {
        CInstance* instance = PhysicsBody_Instance(body);
        if (!instance || !instance->m_pPhysicsObject) continue;
        const float a = body->GetAngle();
        float ox = instance->m_pPhysicsObject->m_offsetX, oy = instance->m_pPhysicsObject->m_offsetY;
        Rotate(a, &ox, &oy);
        instance->i_x = body->GetPosition().x / m_pixelToMetres + ox;
        instance->i_y = body->GetPosition().y / m_pixelToMetres + oy;
        instance->SetImageAngle(-a * 180.0f / PHYSICS_PI);
        instance->MarkBBoxDirty();
    }

    // The recorded contacts' Collision events, last pushed first.
    while (PhysicsContact* contact = PopContact()) {
        if (!contact->fixtureA || !contact->fixtureB) continue;
        CInstance* a = PhysicsBody_Instance(contact->fixtureA->GetBody());
        CInstance* b = PhysicsBody_Instance(contact->fixtureB->GetBody());
        if (!a || !b) continue;
        m_currentContact = contact;
        constexpr uint32_t kSkipped = INSTFLAG_MARKED | INSTFLAG_ROLLBACK_DESTROYED;
        if (!(a->m_Instflags & kSkipped) && !(b->m_Instflags & kSkipped)) {
            PerformEventGuarded(a, b, EVENT_COLLISION, b->i_objectindex);
            PerformEventGuarded(b, a, EVENT_COLLISION, a->i_objectindex);
        }
        m_currentContact = nullptr;
    }
}

void PhysicsWorld_Step(CPhysicsWorld* world, int32_t framesPerSecond, bool anyPath) {
    if (world) world->Update(framesPerSecond, anyPath);
}
