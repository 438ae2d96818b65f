// The physics built-in variables: motion hands the accessors of the 28 phy_ rows to the world's
// registry (BuiltinVariable_Provide) at start-up, from Motion_RegisterHooks.
#pragma once

void PhysicsVariables_Provide();
