#include "draw/mouse_room.h"

#include <cmath>

#include "world/room.h"

namespace {

// Through the port of view 0 onto its view rectangle along one axis; a port of no size maps onto
// the view's edge.
int32_t ThroughView0(int32_t window, float viewStart, float viewSize, int32_t portStart, int32_t portSize) {
    const double scale = portSize != 0 ? static_cast<double>(viewSize) / portSize : 0.0;
    return static_cast<int32_t>(std::floor(viewStart + (window - portStart) * scale));
}

const RoomView* View0() {
    return CurrentRoom && CurrentRoom->m_enableViews ? &CurrentRoom->m_views[0] : nullptr;
}

} // namespace

int32_t MouseGetRoomX(int32_t windowX, int32_t) {
    const RoomView* v = View0();
    return v ? ThroughView0(windowX, v->xview, v->wview, v->xport, v->wport) : windowX;
}

int32_t MouseGetRoomY(int32_t, int32_t windowY) {
    const RoomView* v = View0();
    return v ? ThroughView0(windowY, v->yview, v->hview, v->yport, v->hport) : windowY;
}
