#include "net/rollback_managed.h"

namespace {
bool g_ManagedCheck = false;
int32_t g_ReadOnlyCount = 0;
const char* g_ReadOnlyReason = "No error";
} // namespace

bool Rollback_IsManagedCheckOn() {
    return g_ManagedCheck;
}
void Rollback_SetManagedCheck(bool on) {
    g_ManagedCheck = on;
}

void Rollback_BeginReadOnly(const char* reason) {
    ++g_ReadOnlyCount;
    g_ReadOnlyReason = reason ? reason : "No error";
}

void Rollback_EndReadOnly() {
    if (g_ReadOnlyCount > 0 && --g_ReadOnlyCount == 0) g_ReadOnlyReason = "No error";
}

int32_t Rollback_ReadOnlyCount() {
    return g_ReadOnlyCount;
}
const char* Rollback_ReadOnlyReason() {
    return g_ReadOnlyReason;
}
