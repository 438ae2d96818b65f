// The physics body of an instance, made from its object's shape data in the room's physics world
// (the world's buildBody hook).
#include "motion/physics_body.h"

#include <cmath>

#include "base/console.h"
#include "gfx/sprite.h"
#include "motion/physics.h"
#include "world/instance.h"
#include "world/object_type.h"
#include "world/room.h"

void PhysicsBody_Build(CInstance* instance, CRoom* room) {
    const CObjectType* object = instance->m_pObject;
    if (!object || !object->m_usesPhysics || !Sprite_Exists(instance->i_spriteindex) || !room ||
        !room->m_pPhysicsWorld)
        return;
    CPhysicsWorld* world = room->m_pPhysicsWorld;
    const float s = world->m_pixelToMetres;
    const char* name = object->m_pName ? object->m_pName : "";
    const auto& points = object->m_physicsVertices;
    if (points.empty()) {
        g_pDebugConsole->Output("Physics data with no vertices found, ignoring\n");
        return;
    }

    CPhysicsFixture fixture;
    float offsetX = 0, offsetY = 0;
    if (object->m_physicsShape == 0) {
        if (points.size() < 2) {
            g_pDebugConsole->Output("Corrupt shape data for %s\n", name);
            return;
        }
        if (std::fabs(instance->i_imagescalex - instance->i_imagescaley) >= 0.0001f) {
            g_pDebugConsole->Output(
                "Image scale for physics object using circle collision should not vary across axes: %s\n",
                name);
            return;
        }
        fixture.SetCircle(s * points[1].x * instance->i_imagescalex);
        offsetX = -points[0].x * instance->i_imagescalex;
        offsetY = -points[0].y * instance->i_imagescalex;
    } else {
        // A mirrored shape keeps its winding by taking the points in reverse order.
        fixture.SetPolygon();
        const bool reverse = instance->i_imagescalex * instance->i_imagescaley < 0;
        const size_t n = points.size();
        for (size_t k = 0; k < n; ++k) {
            const PhysicsPoint& p = points[reverse ? n - 1 - k : k];
            fixture.AddPolygonPoint(s * p.x * instance->i_imagescalex, s * p.y * instance->i_imagescaley);
        }
    }
    fixture.m_linearDamping = object->m_physicsLinearDamping;
    fixture.m_angularDamping = object->m_physicsAngularDamping;
    fixture.m_sensor = object->m_physicsSensor;
    fixture.m_collisionGroup = object->m_physicsGroup;
    fixture.m_density = object->m_physicsDensity;
    fixture.m_restitution = object->m_physicsRestitution;
    fixture.m_friction = object->m_physicsFriction;
    fixture.m_awake = object->m_physicsAwake;
    fixture.m_kinematic = object->m_physicsKinematic;
    instance->DestroyPhysicsBody(); // a body made before would be lost otherwise
    instance->m_pPhysicsObject = world->CreateBody(instance, name, fixture, offsetX, offsetY);
}
