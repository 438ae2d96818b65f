// The surface-target stack as the cameras see it: a destroyed camera is forgotten by the stack's
// saved entries, so popping such an entry falls back instead of restoring a freed camera.
//
// LEAST(draw): the surface-target stack is not built yet; there are no saved entries to mark.
#pragma once

#include <cstdint>

// Marks the saved stack entries that hold the camera (the camera manager, as it destroys one).
void GR_Surface_ForgetCamera(int32_t cameraId);
