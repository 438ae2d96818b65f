// The room drawing of one frame, as the frame loop calls it.
//
// Runner_DrawFrame, in order: the application surface kept, made, resized or freed; the viewport
// and default camera on the back buffer; Pre-Draw (the target cleared just before the first
// instance that receives it when the room clears the display); the clear decided; the application
// surface pushed; the views prepared (camera updates, the view-port table, the port scale); the
// room drawn once per visible view through its camera into its port or its own surface (or once
// through the default camera); the application surface popped; the 2D view of the back buffer and
// a clear deferred until then; Post-Draw; the application surface copied onto the back buffer
// (letterboxed with keep aspect); the GUI pass in window space; the surface stack's balance
// checked; the cursor sprite. The deferred instance and layer changes are applied after each
// event pass. The passes are the layer walks of draw/layer_draw.h; the draw event and its subtypes
// are world/event/event.h's.
#pragma once

#include <cstdint>

void Runner_DrawFrame();
// The room's layers for the camera just applied; rect is the culling rectangle (left, top, right,
// bottom).
void Runner_DrawRoomView(const float rect[4], float viewWidth, float viewHeight);
// The visible views' per-frame camera updates, the window's view-port table and the port scale.
void Views_PrepareFrame();

// The frame number the camera cache and the cursor's image read (the frame loop sets it to the
// frames run before each draw).
void DrawFrame_SetFrameNumber(int64_t frame);
// Microseconds spent in the per-view depth clears and application-surface pops since the last
// reset (the debug overlay's statistic).
int64_t DrawFrame_TargetTime();
void DrawFrame_ResetTargetTime();
