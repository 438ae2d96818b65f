// The camera and view built-ins: 34 that create, control and query cameras by id, and 14 that read
// and set the views of the current room through the view_* built-in variables. Registered when the
// runner is initialised, before InitTXLFunctions, so they hold the first ids.
#pragma once

#include <cstdint>

// The rows Camera_RegisterFunctions adds.
constexpr int32_t CAMERA_FUNCTION_COUNT = 48;

// Registers the 48 built-ins in their order; nothing once they are registered (a game change
// initialises the runner again while the registry keeps its records).
void Camera_RegisterFunctions();
