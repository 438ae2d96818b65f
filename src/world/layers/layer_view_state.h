// The view state around the drawing of a UI layer of kind 2: it is drawn relative to the port of
// the view being drawn, then the viewport and the active camera's view are put back. Nothing for
// other kinds.
#pragma once

struct RoomLayer;

void LayerViewState_Save(RoomLayer* layer);
void LayerViewState_Restore(RoomLayer* layer);
