#include "draw/screen_size.h"

#include <algorithm>

#include "gfx/display.h"
#include "world/room.h"

namespace {
int32_t g_DefaultWidth = -1, g_DefaultHeight = -1;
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
            width = std::max(width, static_cast<int32_t>(view.xport + view.wport));
            height = std::max(height, static_cast<int32_t>(view.yport + view.hport));
        }
    }
    const int32_t displayWidth = Display_GetWidth(), displayHeight = Display_GetHeight();
    if (displayWidth > 0) width = std::min(width, displayWidth);
    if (displayHeight > 0) height = std::min(height, displayHeight);
    if (width != g_DefaultWidth || height != g_DefaultHeight) GR_D3D_SetScreenSize(width, height);
}
