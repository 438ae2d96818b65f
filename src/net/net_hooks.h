// The net layer's registrations in the layers below it. Called once at start-up by the host (and by
// test fixtures); idempotent.
#pragma once

// What rooms ask of rollback sessions (world/rollback_hooks.h). The variable-write check is
// installed by Rollback_SetManagedCheck while the checks are on.
void Net_RegisterHooks();
