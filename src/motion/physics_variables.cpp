// The physics built-in variables (phy_...) acting on instances' bodies, in room units: pixels
// (metres / scale), degrees, and per-step speeds (metres per second / scale / game speed). All
// arithmetic is in single precision; results are widened to double. A getter without what its row
// needs (the instance's body; for positions and speeds also the room's world; for the contact rows
// the room and its world) yields undefined. Setters make the world layer's checks in their order
// (world/physics_variables.h), then read the value's number and apply it; a body keeps its state
// for a value that is not finite, and a damping keeps its value for a negative one, which Box2D
// refuses.
#include "motion/physics_variables.h"

#include <cmath>

#include "motion/physics_box2d.h"
#include "runtime/error_report.h"
#include "world/frame_timing.h"
#include "world/instance.h"
#include "world/physics_variables.h"
#include "world/room.h"
#include "world/variable_builtin.h"

namespace {

bool Real(RValue* out, float value) {
    RValue_AssignReal(out, value);
    return true;
}
bool Undefined(RValue* out) {
    RValue_AssignUndefined(out);
    return true;
}

CPhysicsWorld* RoomWorld() {
    return CurrentRoom ? CurrentRoom->m_pPhysicsWorld : nullptr;
}
CPhysicsObject* ObjectOf(BRObjectBase* self) {
    return self ? static_cast<CInstance*>(self)->m_pPhysicsObject : nullptr;
}
float GameSpeed() {
    return static_cast<float>(Timing_GetFPS());
}
float Degrees(float radians) {
    return radians * 180.0f / PHYSICS_PI;
}
float Length(float x, float y) {
    return std::sqrt(x * x + y * y);
}

// --- getters: the body alone, or the body and the room's world ------------------------------------

#define BODY_GETTER(Name, expression)                                                                        \
    bool GV_##Name(BRObjectBase* self, int32_t, RValue* out) {                                               \
        const CPhysicsObject* object = ObjectOf(self);                                                       \
        if (!object) return Undefined(out);                                                                  \
        const b2Body* body = object->m_body;                                                                 \
        return Real(out, (expression));                                                                      \
    }
#define WORLD_GETTER(Name, expression)                                                                       \
    bool GV_##Name(BRObjectBase* self, int32_t, RValue* out) {                                               \
        const CPhysicsWorld* world = RoomWorld();                                                            \
        const CPhysicsObject* object = ObjectOf(self);                                                       \
        if (!world || !object) return Undefined(out);                                                        \
        const b2Body* body = object->m_body;                                                                 \
        const float scale = world->m_pixelToMetres;                                                          \
        (void)body;                                                                                          \
        return Real(out, (expression));                                                                      \
    }

BODY_GETTER(PhyRotation, Degrees(body->GetAngle()))
WORLD_GETTER(PhyPositionX, body->GetPosition().x / scale)
WORLD_GETTER(PhyPositionY, body->GetPosition().y / scale)
BODY_GETTER(PhyAngularVelocity, Degrees(body->GetAngularVelocity()))
WORLD_GETTER(PhyLinearVelocityX, body->GetLinearVelocity().x / scale)
WORLD_GETTER(PhyLinearVelocityY, body->GetLinearVelocity().y / scale)
WORLD_GETTER(PhySpeedX, body->GetLinearVelocity().x / scale / GameSpeed())
WORLD_GETTER(PhySpeedY, body->GetLinearVelocity().y / scale / GameSpeed())
BODY_GETTER(PhyAngularDamping, body->GetAngularDamping())
BODY_GETTER(PhyLinearDamping, body->GetLinearDamping())
BODY_GETTER(PhyBullet, body->IsBullet() ? 1.0f : 0.0f)
BODY_GETTER(PhyFixedRotation, body->IsFixedRotation() ? 1.0f : 0.0f)
BODY_GETTER(PhyActive, body->IsEnabled() ? 1.0f : 0.0f)
BODY_GETTER(PhyMass, body->GetMass())
// About the body origin: the inertia about the centre of mass plus mass x |local centre|^2.
BODY_GETTER(PhyInertia, body->GetInertia())
WORLD_GETTER(PhyComX, body->GetWorldCenter().x / scale)
WORLD_GETTER(PhyComY, body->GetWorldCenter().y / scale)
WORLD_GETTER(PhySpeed, Length(body->GetLinearVelocity().x / scale / GameSpeed(),
                              body->GetLinearVelocity().y / scale / GameSpeed()))
BODY_GETTER(PhyDynamic, body->GetType() == b2_dynamicBody ? 1.0f : 0.0f)
BODY_GETTER(PhyKinematic, body->GetType() == b2_kinematicBody ? 1.0f : 0.0f)
BODY_GETTER(PhySleeping, body->IsAwake() ? 0.0f : 1.0f)
WORLD_GETTER(PhyPositionXprevious, object->m_previousX / scale)
WORLD_GETTER(PhyPositionYprevious, object->m_previousY / scale)

bool GV_PhyCollisionPoints(BRObjectBase* self, int32_t, RValue* out) {
    const CPhysicsWorld* world = RoomWorld();
    if (!world) return Undefined(out);
    return Real(out, static_cast<float>(world->GetCollisionPointCount(static_cast<CInstance*>(self))));
}

// Point i of the contact being reported: a negative index is refused once there is a room; a
// query that fails (self not in the contact, i beyond its points) leaves the result unset.
using ContactQuery = bool (CPhysicsWorld::*)(const CInstance*, int32_t, float*, float*) const;
bool ContactValue(BRObjectBase* self, int32_t index, RValue* out, ContactQuery query, bool wantY,
                  const char* name) {
    if (!CurrentRoom) return Undefined(out);
    if (index < 0) {
        ReportRuntimeError("Invalid index passed to %s %d", name, index);
        return false;
    }
    const CPhysicsWorld* world = RoomWorld();
    if (!world) return Undefined(out);
    float x, y;
    if ((world->*query)(static_cast<CInstance*>(self), index, &x, &y)) Real(out, wantY ? y : x);
    return true;
}
bool GV_PhyCollisionX(BRObjectBase* self, int32_t i, RValue* out) {
    return ContactValue(self, i, out, &CPhysicsWorld::GetCollisionPoint, false, "phy_collision_x");
}
bool GV_PhyCollisionY(BRObjectBase* self, int32_t i, RValue* out) {
    return ContactValue(self, i, out, &CPhysicsWorld::GetCollisionPoint, true, "phy_collision_y");
}
bool GV_PhyColNormalX(BRObjectBase* self, int32_t i, RValue* out) {
    return ContactValue(self, i, out, &CPhysicsWorld::GetCollisionNormal, false, "phy_col_normal_x");
}
bool GV_PhyColNormalY(BRObjectBase* self, int32_t i, RValue* out) {
    return ContactValue(self, i, out, &CPhysicsWorld::GetCollisionNormal, true, "phy_col_normal_y");
}

// --- setters -----------------------------------------------------------------------------------------

// What a setter does once the checks pass: it gets the body's object, the value and the world's scale.
using Apply = void (*)(CPhysicsObject* o, double v, float scale);

// The checks, then the number, then `apply`.
bool Write(BRObjectBase* self, const RValue* value, bool needsWorld, Apply apply) {
    if (!self) return false;
    CInstance* instance = static_cast<CInstance*>(self);
    switch (PhysicsVariable_CheckWrite(instance, needsWorld)) {
    case PHYSICS_WRITE_SKIPPED:
        return true;
    case PHYSICS_WRITE_REFUSED:
        return false;
    case PHYSICS_WRITE_GO:
        break;
    }
    const double number = BuiltinValue_Number(value);
    const CPhysicsWorld* world = RoomWorld();
    apply(instance->m_pPhysicsObject, number, world ? world->m_pixelToMetres : 0.0f);
    return true;
}

#define APPLY(Name, ...)                                                                                     \
    void Apply##Name(CPhysicsObject* o, double v, float scale) {                                             \
        b2Body* body = o->m_body;                                                                            \
        (void)body;                                                                                          \
        (void)scale;                                                                                         \
        __VA_ARGS__;                                                                                         \
    }

APPLY(PhyRotation, o->SetRotation(static_cast<float>(v)))
APPLY(PhyPositionX, o->SetPosition(static_cast<float>(v) * scale, body->GetPosition().y))
APPLY(PhyPositionY, o->SetPosition(body->GetPosition().x, static_cast<float>(v) * scale))
APPLY(PhyAngularVelocity, o->SetAngularVelocity(static_cast<float>(v)))
APPLY(PhyLinearVelocityX, o->SetLinearVelocity(static_cast<float>(v) * scale, body->GetLinearVelocity().y))
APPLY(PhyLinearVelocityY, o->SetLinearVelocity(body->GetLinearVelocity().x, static_cast<float>(v) * scale))
APPLY(PhySpeedX,
      o->SetLinearVelocity(static_cast<float>(v) * scale * GameSpeed(), body->GetLinearVelocity().y))
APPLY(PhySpeedY,
      o->SetLinearVelocity(body->GetLinearVelocity().x, static_cast<float>(v) * scale * GameSpeed()))
APPLY(PhyAngularDamping, const float d = static_cast<float>(v);
      if (Physics_IsDamping(d)) body->SetAngularDamping(d))
APPLY(PhyLinearDamping, const float d = static_cast<float>(v);
      if (Physics_IsDamping(d)) body->SetLinearDamping(d))
// The bullet flag is written without waking the body. "Above 0.5" is the unrounded number.
APPLY(PhyBullet, body->SetBullet(v > 0.5))
APPLY(PhyFixedRotation, body->SetFixedRotation(v > 0.5))
APPLY(PhyActive, body->SetEnabled(v > 0.5))

#define SETTER(text, Name, needsWorld)                                                                       \
    bool SV_##Name(BRObjectBase* self, int32_t, const RValue* value) {                                       \
        return Write(self, value, needsWorld, Apply##Name);                                                  \
    }
#define NO_SETTER(text, Name)
PHYSICS_VARIABLE_ROWS(SETTER, NO_SETTER)

struct Row {
    const char* name;
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter;
};
#define RW_ROW(text, Name, needsWorld) {text, GV_##Name, SV_##Name},
#define RO_ROW(text, Name) {text, GV_##Name, nullptr},
const Row kRows[] = {PHYSICS_VARIABLE_ROWS(RW_ROW, RO_ROW)};

} // namespace

void PhysicsVariables_Provide() {
    for (const Row& row : kRows) BuiltinVariable_Provide(row.name, row.getter, row.setter);
}
