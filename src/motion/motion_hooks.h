// The motion layer's registrations in the layers below it. Called once at start-up by the host (and
// by test fixtures); idempotent.
#pragma once

// Physics worlds, instance bodies and paths for rooms and instances (world/motion_hooks.h); the
// particle systems of layer elements (world/layers/layer_hooks.h).
void Motion_RegisterHooks();
