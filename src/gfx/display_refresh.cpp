#include "gfx/display_refresh.h"

#include "gfx/main_window_state.h"
#include "platform/window/display_mode.h"

float Display_GetRefreshRate() {
    return platform::Display_GetModeRefreshRate(MainWindow_Get());
}
