#include "world/rollback_hooks.h"

RollbackHooks g_RollbackHooks{};
