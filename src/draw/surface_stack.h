// The surface-target stack: the current render targets by surface id (colour stages 0 to 3 and a
// depth target; -1 in colour stage 0 means the frame's own target), and up to 17 saved states that
// surface_set_target pushes and surface_reset_target pops.
//
// Only a stage-0 push saves state: the viewport, the active camera (view rectangle, angle,
// matrices, id; the recorded 2D view area and id -1 without one), the sprite-culling switch and the
// targets. A push that changes the target also pushes the renderer's own target stack (at most 8
// saved levels), sets the viewport and the default camera to the surface's pixels, and clears
// targets still marked as never drawn into. Setting the current target again saves an entry and
// touches nothing, so its pop restores nothing either.
//
// Nothing is allocated: the stack is a fixed array. Main thread only.
#pragma once

#include <cstdint>

#include "gfx/matrix.h"

inline constexpr int kSurfaceStackSize = 17;

struct SurfaceStackEntry {
    int32_t viewport[4];
    float viewX, viewY, viewWidth, viewHeight, viewAngle;
    Matrix44 view, projection;
    int32_t cameraId; // -1 no camera was active; -2 that camera was destroyed meanwhile
    uint8_t spriteCullOff;
    int32_t colourTargets[4];
    int32_t depthTarget;
};

// Sets the surface as colour target of the stage (0..3) with, for stage 0, the depth of the
// depth-id surface (-1: the surface's own) -> false after the refusals (debug-console lines and
// runtime errors with the system's texts).
bool GR_Surface_SetTarget(int32_t stage, int32_t id, int32_t depthId);
// Pops one saved state, restoring the targets, the culling switch and (when the targets change)
// the viewport and camera -> false with nothing popped on refusal.
bool SurfaceResetTarget();

int32_t GR_Surface_GetTarget();
int32_t GR_Surface_GetTargetDepth();
// -1 for a stage outside 0..3.
int32_t GR_Surface_GetTargetExt(int32_t stage);
// Whether the id (when not negative) is a current target or saved as one in any stack entry.
bool GR_Surface_IsInUse(int32_t id);
// Saved entries.
int32_t GR_Surface_StackCount();
// The saved entry n (0 the oldest), for tests and the debugger -> null outside the stack.
const SurfaceStackEntry* GR_Surface_StackEntry(int32_t n);

// Marks the saved stack entries that hold the camera (the camera manager, as it destroys one): their
// pops fall back to the saved view rectangle.
void GR_Surface_ForgetCamera(int32_t cameraId);

// Pops every saved entry; where a pop cannot reach the device (none exists any more), the targets
// go back to those before the first push and the renderer's stack to its base. The stage 1-3
// targets left at the base are unbound too. Nothing bound or saved names a surface afterwards.
void SurfaceStack_Empty();
