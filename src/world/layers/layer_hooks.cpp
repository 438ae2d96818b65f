#include "world/layers/layer_hooks.h"

LayerHooks g_LayerHooks;
