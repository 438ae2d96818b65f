// The display's current mode, as EnumDisplaySettings(ENUM_CURRENT_SETTINGS) reports it.
#pragma once

class PlatformWindow;

namespace platform {

// The refresh rate in hertz of the display showing the window (the first display when the window
// is null or has no display of its own) -> 0 when there is no display to ask (the null backend) or
// the mode does not say.
float Display_GetModeRefreshRate(PlatformWindow* window);

} // namespace platform
