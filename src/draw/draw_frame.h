// The room drawing of one frame, as the frame loop calls it.
//
// Until the drawing subsystem is built a frame draws no pixels: Runner_DrawFrame sends the draw
// events in the order the room drawing sends them, once through the default view, to the visible
// instances, with the deferred changes applied after each pass as the drawing does.
// The draw event and its subtypes are world/event/event.h's (EVENT_DRAW, DrawEventSubtype).
#pragma once

void Runner_DrawFrame();
