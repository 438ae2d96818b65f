#include "net/rollback.h"

#include "net/rollback_managed.h"

namespace {
int32_t g_PendingCleanups = 0;
} // namespace

// Managed objects may not change while the managed checks are on and a read-only period runs.
bool Rollback_ManagedCreationForbidden() {
    return Rollback_IsManagedCheckOn() && Rollback_ReadOnlyCount() > 0;
}
int32_t Rollback_PendingCleanups() {
    return g_PendingCleanups;
}
void Rollback_CleanupDone() {
    if (g_PendingCleanups > 0) --g_PendingCleanups;
}
int64_t Rollback_GetFrame() {
    return 0;
}
int64_t Rollback_ConfirmedFrame() {
    return 0;
}
