// The pointer anywhere on the desktop, not only over the window: what a low-level mouse hook sees.
// The live-wallpaper mode reads it, since the wallpaper window lies behind the desktop's icons and
// never gets the mouse itself.
#pragma once

#include <cstdint>

class PlatformWindow;

// Desktop mouse buttons, as the state's bits.
inline constexpr uint32_t DESKTOP_MOUSE_LEFT = 0x1;
inline constexpr uint32_t DESKTOP_MOUSE_RIGHT = 0x2;
inline constexpr uint32_t DESKTOP_MOUSE_MIDDLE = 0x4;
inline constexpr uint32_t DESKTOP_MOUSE_X1 = 0x8;
inline constexpr uint32_t DESKTOP_MOUSE_X2 = 0x10;

namespace platform {

// The pointer in screen coordinates and the held buttons, for the window's backend -> false when
// it is not known.
bool DesktopMouse_GetState(PlatformWindow* window, int* x, int* y, uint32_t* buttons);
// The top-left corner of the monitor that shows the window ((0, 0) for the null window).
void DesktopMouse_MonitorOrigin(PlatformWindow* window, int* x, int* y);

} // namespace platform

// The desktop pointer of the null backend, which tests set (unknown until set).
void NullWindow_SetDesktopMouse(int x, int y, uint32_t buttons);
