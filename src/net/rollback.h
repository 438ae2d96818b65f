// Rollback multiplayer: what rooms and instances ask of it (through world/rollback_hooks.h).
//
// LEAST(net) until rollback sessions land: no session ever runs, so creating managed instances is
// refused only inside the read-only periods of rollback_managed.h, no destroyed managed instance
// waits for its clean-up and the frames are 0.
#pragma once

#include <cstdint>

// Whether creating managed instances is forbidden now (during draw and destroy events and before
// the rollback start event of a session).
bool Rollback_ManagedCreationForbidden();
// Managed instances destroyed under rollback whose clean-up is still pending; one is done.
int32_t Rollback_PendingCleanups();
void Rollback_CleanupDone();
// The current rollback frame and the confirmed frame up to which clean-ups may run.
int64_t Rollback_GetFrame();
int64_t Rollback_ConfirmedFrame();
