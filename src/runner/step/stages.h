// The event stages of the step (Runner_Update runs them in its order).
#pragma once

#include <cstdint>

// Step (0), Begin Step (1) or End Step (2) to every instance that has it.
void PerformStepEvents(int32_t subtype);
// Alarms 0 to 11 in that order: each counter of a listed object's instance at 0 or more is lowered
// by one, and one that reaches 0 fires its alarm event. An alarm set to n fires in the n-th alarm
// stage after it was set; one set to 0 goes to -1 without firing.
void ProcessAlarms();
// Outside Room, Intersect Boundary, Outside View and Boundary View, in that order.
void ProcessBoundaryEvents();
// The motion of the step: the room's physics world, or friction, gravity, paths (End Of Path) and
// position plus speed for each active instance.
void ProcessMotion(bool anyPath);
