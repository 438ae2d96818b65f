// The collision stage of the step (rooms without a physics world): Collision events for the pairs
// of instances whose objects are joined by one, found through the collision trees.
#pragma once

#include <cstdint>

// One pass: dirty boxes first, then each instance of the collision-event list queries its space's
// tree, then each pair found gets its events (see the .cpp for the rules).
void Runner_CollisionPass();
// Passes run so far; an instance's collision-pass stamp holds the pass that last queried for it.
int32_t CollisionPass_Number();
