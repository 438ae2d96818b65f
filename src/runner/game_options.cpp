#include "runner/game_options.h"

bool g_OptionFullscreenToggle = true;
bool g_OptionFreezeWhenInactive = false;
