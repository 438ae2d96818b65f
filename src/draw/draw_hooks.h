// The draw layer's registrations in the layers below it. Called once at start-up by the host (and
// by test fixtures); idempotent.
#pragma once

// The cameras of rooms' views (world/room_camera_hooks.h); the layer code's script and effect
// checks, the tile drawing and the view state of UI layers (world/layers/layer_hooks.h); the
// current room's size for the view read back from camera matrices (gfx/matrix.h); the surface
// table's free-all for the display (gfx/display_hooks.h); the draw alpha and the active camera's
// kind for the texture-page drawers (gfx/texture_draw.h).
void Draw_RegisterHooks();
