#include "net/net_hooks.h"

#include "net/rollback.h"
#include "world/rollback_hooks.h"

void Net_RegisterHooks() {
    g_RollbackHooks.managedCreationForbidden = Rollback_ManagedCreationForbidden;
    g_RollbackHooks.pendingCleanups = Rollback_PendingCleanups;
    g_RollbackHooks.cleanupDone = Rollback_CleanupDone;
    g_RollbackHooks.frame = Rollback_GetFrame;
    g_RollbackHooks.confirmedFrame = Rollback_ConfirmedFrame;
}
