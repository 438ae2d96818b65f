// The rollback layer's managed-object checks of variable writes: whether the checks are
// on (a rollback game was created or joined), and a read-only count above 0 while managed objects
// must not change (draw and destroy events, before the rollback start event) with the reason.
//
// LEAST(net) until rollback sessions land: nothing turns the checks on but the calls the session
// built-ins will make (rollback_create_game and rollback_join_game switch them on,
// rollback_leave_game off).
//
// While the checks are on, the runtime's variable-write hook (runtime/variable_access.h) holds the
// check, so writes pay for it only then.
#pragma once

#include <cstdint>

bool Rollback_IsManagedCheckOn();
void Rollback_SetManagedCheck(bool on);

// Read-only periods nest; the reason of the innermost one is kept. "No error" outside any.
void Rollback_BeginReadOnly(const char* reason);
void Rollback_EndReadOnly();
int32_t Rollback_ReadOnlyCount();
const char* Rollback_ReadOnlyReason();
