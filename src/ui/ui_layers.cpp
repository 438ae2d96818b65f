#include "ui/ui_layers.h"

tx::uilayer::UILayer* FindUILayerForLayer(const RoomLayer*) {
    return nullptr;
}

tx::uilayer::UILayer* UILayer_FindByName(const char*) {
    return nullptr;
}
