// The checks every physics built-in variable's setter makes before it touches a body. The rows are
// registered in builtin_instance_variables.cpp; the motion layer provides the accessors that act on
// bodies (BuiltinVariable_Provide) and makes the same checks through this function.
#pragma once

#include <cstdint>

class CInstance;

enum PhysicsWriteCheck : int32_t {
    PHYSICS_WRITE_GO,      // apply the value
    PHYSICS_WRITE_SKIPPED, // nothing happens and the write succeeds
    PHYSICS_WRITE_REFUSED, // reported; the write fails
};

// In order, stopping at the first failure: for a row that needs the room's world (positions,
// velocities, speeds), no current room skips the write, and a room without a world refuses it with
// "Can not set any physics properties as physics has not been in this room."; then an instance
// without a physics object (or no instance) refuses it with "Can not set the physics property for
// object \"%s\", as physics have not been enabled for this object." and its object's name.
PhysicsWriteCheck PhysicsVariable_CheckWrite(CInstance* self, bool needsWorld);
