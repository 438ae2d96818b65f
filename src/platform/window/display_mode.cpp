#include "platform/window/display_mode.h"

#include <cstring>

#include "platform/window/sdl/sdl_window.h"
#include "platform/window/window.h"

namespace platform {

float Display_GetModeRefreshRate(PlatformWindow* window) {
    // A run without a display (or forced onto the null window) has no mode to report.
    if (strcmp(PlatformWindow_ChooseBackend(), "sdl") != 0) return 0;
    float hertz = 0;
    return SdlVideo_RefreshRate(window, &hertz) ? hertz : 0;
}

} // namespace platform
