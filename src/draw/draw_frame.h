// The room drawing of one frame, as the frame loop calls it.
//
// Until the drawing subsystem is built a frame draws no pixels: Runner_DrawFrame sends the draw
// events in the order the room drawing sends them, once through the default view, to the visible
// instances, with the deferred changes applied after each pass as the drawing does. Between the
// Pre-Draw pass and the room the cameras of the visible views get their per-frame update.
#pragma once

// Draw event kind and the subtypes sent by the room drawing.
constexpr int EVENT_DRAW = 8;
constexpr int EVENT_DRAW_NORMAL = 0;
constexpr int EVENT_DRAW_GUI = 64;
constexpr int EVENT_DRAW_BEGIN = 72;
constexpr int EVENT_DRAW_END = 73;
constexpr int EVENT_DRAW_GUI_BEGIN = 74;
constexpr int EVENT_DRAW_GUI_END = 75;
constexpr int EVENT_DRAW_PRE = 76;
constexpr int EVENT_DRAW_POST = 77;

void Runner_DrawFrame();
