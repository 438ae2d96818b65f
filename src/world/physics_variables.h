// The physics built-in variables' rows and the checks every one of their setters makes before it
// touches a body. The rows are registered in builtin_instance_variables.cpp; the motion layer
// provides the accessors that act on bodies (BuiltinVariable_Provide) for the same list and makes
// the same checks through PhysicsVariable_CheckWrite.
#pragma once

#include <cstdint>

class CInstance;

// The phy_ rows in their registration order, for both layers to expand: RW(text, Name, needsWorld)
// for a row with a setter (needsWorld: the write needs the room's world, see below), RO(text, Name)
// for a read-only row. Name gives the accessors GV_<Name> and SV_<Name>.
#define PHYSICS_VARIABLE_ROWS(RW, RO)                                                                        \
    RW("phy_rotation", PhyRotation, false)                                                                   \
    RW("phy_position_x", PhyPositionX, true)                                                                 \
    RW("phy_position_y", PhyPositionY, true)                                                                 \
    RW("phy_angular_velocity", PhyAngularVelocity, false)                                                    \
    RW("phy_linear_velocity_x", PhyLinearVelocityX, true)                                                    \
    RW("phy_linear_velocity_y", PhyLinearVelocityY, true)                                                    \
    RW("phy_speed_x", PhySpeedX, true)                                                                       \
    RW("phy_speed_y", PhySpeedY, true)                                                                       \
    RW("phy_angular_damping", PhyAngularDamping, false)                                                      \
    RW("phy_linear_damping", PhyLinearDamping, false)                                                        \
    RW("phy_bullet", PhyBullet, false)                                                                       \
    RW("phy_fixed_rotation", PhyFixedRotation, false)                                                        \
    RW("phy_active", PhyActive, false)                                                                       \
    RO("phy_mass", PhyMass)                                                                                  \
    RO("phy_inertia", PhyInertia)                                                                            \
    RO("phy_com_x", PhyComX)                                                                                 \
    RO("phy_com_y", PhyComY)                                                                                 \
    RO("phy_speed", PhySpeed)                                                                                \
    RO("phy_dynamic", PhyDynamic)                                                                            \
    RO("phy_kinematic", PhyKinematic)                                                                        \
    RO("phy_sleeping", PhySleeping)                                                                          \
    RO("phy_position_xprevious", PhyPositionXprevious)                                                       \
    RO("phy_position_yprevious", PhyPositionYprevious)                                                       \
    RO("phy_collision_points", PhyCollisionPoints)                                                           \
    RO("phy_collision_x", PhyCollisionX)                                                                     \
    RO("phy_collision_y", PhyCollisionY)                                                                     \
    RO("phy_col_normal_x", PhyColNormalX)                                                                    \
    RO("phy_col_normal_y", PhyColNormalY)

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
