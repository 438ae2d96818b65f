#include "base/game_header.h"

GameHeader g_GameHeader;
