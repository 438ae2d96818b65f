// UI layers as the room layers see them.
//
// LEAST(ui): no UI layer object exists yet (they come with the UI layers and their flex panels), so
// both lookups answer none.
#pragma once

struct RoomLayer;

namespace tx::uilayer {
class UILayer;
} // namespace tx::uilayer

// The UI layer object whose room layer this is, or null.
tx::uilayer::UILayer* FindUILayerForLayer(const RoomLayer* layer);
// The first UI layer object whose name equals the text exactly, or null.
tx::uilayer::UILayer* UILayer_FindByName(const char* name);
