#include "net/rollback.h"

namespace {
int32_t g_PendingCleanups = 0;
}  // namespace

bool Rollback_ManagedCreationForbidden() { return false; }
int32_t Rollback_PendingCleanups() { return g_PendingCleanups; }
void Rollback_CleanupDone() {
    if (g_PendingCleanups > 0) --g_PendingCleanups;
}
int64_t Rollback_GetFrame() { return 0; }
int64_t Rollback_ConfirmedFrame() { return 0; }
