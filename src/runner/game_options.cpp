#include "runner/game_options.h"

bool g_OptionAbortOnAllErrors = false;
