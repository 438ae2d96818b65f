// The physics body of an instance (world/motion_hooks.h buildBody).
#pragma once

class CInstance;
class CRoom;

// Makes the instance's body from its object's shape data in the room's physics world when its
// object uses physics, its sprite exists and the room has a world; the body replaces any body the
// instance had. Shape data that cannot make a body is reported on the debug console.
void PhysicsBody_Build(CInstance* instance, CRoom* room);
