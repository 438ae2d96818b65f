#include "runtime/instance_hooks.h"

InstanceHooks g_InstanceHooks{};
