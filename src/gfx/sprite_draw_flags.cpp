#include "gfx/sprite_draw_flags.h"

SpriteDrawFlags g_SpriteDrawFlags;
