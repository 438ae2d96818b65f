#include "gfx/display_refresh.h"

#include "platform/window/display_mode.h"
#include "runner/window/main_window.h"

float Display_GetRefreshRate() {
    return platform::Display_GetModeRefreshRate(MainWindow_Get());
}
