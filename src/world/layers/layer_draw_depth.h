// The forced drawing depth that layer_force_draw_depth sets: while the switch is on, every layer
// and the draw_tile and draw_tilemap built-ins draw at the forced depth instead of their own (the
// room drawing reads it). Both keep their values across room changes.
#pragma once

extern bool g_LayerForceDrawDepth; // false at start
extern float g_LayerForcedDepth;   // within -16000..16000; 0 at start
