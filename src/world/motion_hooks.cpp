#include "world/motion_hooks.h"

MotionHooks g_MotionHooks{};
