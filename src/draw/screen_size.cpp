#include "draw/screen_size.h"

#include <algorithm>
#include <cstdint>

#include "gfx/display.h"
#include "world/room.h"

namespace {
int32_t g_DefaultWidth = -1, g_DefaultHeight = -1;

// The far edge of a view port: a saved room's ports may be any 32-bit numbers, whose sum is
// taken in 64 bits and held to the 32-bit range.
int32_t PortEdge(int32_t position, int32_t size) {
    const int64_t edge = static_cast<int64_t>(position) + size;
    return static_cast<int32_t>(std::clamp<int64_t>(edge, INT32_MIN, INT32_MAX));
}
} // namespace

void Window_SetDefaultSize(int32_t width, int32_t height) {
    g_DefaultWidth = width;
    g_DefaultHeight = height;
}

void Window_GetDefaultSize(int32_t* width, int32_t* height) {
    *width = g_DefaultWidth;
    *height = g_DefaultHeight;
}

void Runner_SizeScreenForRoom() {
    if (!CurrentRoom) return;
    int32_t width = CurrentRoom->m_width, height = CurrentRoom->m_height;
    if (CurrentRoom->m_enableViews) {
        width = height = 8;
        for (const RoomView& view : CurrentRoom->m_views) {
            if (!view.visible) continue;
            width = std::max(width, PortEdge(view.xport, view.wport));
            height = std::max(height, PortEdge(view.yport, view.hport));
        }
    }
    const int32_t displayWidth = Display_GetWidth(), displayHeight = Display_GetHeight();
    if (displayWidth > 0) width = std::min(width, displayWidth);
    if (displayHeight > 0) height = std::min(height, displayHeight);
    if (width != g_DefaultWidth || height != g_DefaultHeight) GR_D3D_SetScreenSize(width, height);
}
