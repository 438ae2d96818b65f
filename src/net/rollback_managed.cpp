#include "net/rollback_managed.h"

#include "runtime/error_report.h"
#include "runtime/ref_type.h"
#include "runtime/variable_access.h"
#include "runtime/variable_names.h"
#include "world/instance.h"
#include "world/instance_map.h"
#include "world/object_type.h"

namespace {

bool g_ManagedCheck = false;
int32_t g_ReadOnlyCount = 0;
const char* g_ReadOnlyReason = "No error";

const char* ObjectNameOf(const CInstance* instance) {
    return instance->m_pObject && instance->m_pObject->m_pName ? instance->m_pObject->m_pName
                                                               : "<unknown_object>";
}

// The variable-write hook while the checks are on: a managed instance takes no write during a
// read-only period, and never a reference to an unmanaged instance.
bool ManagedWriteAllowed(BRObjectBase* object, int32_t id, const RValue* value) {
    const CInstance* instance = static_cast<const CInstance*>(object);
    if (!instance->m_pObject || !(instance->m_pObject->m_flags & OBJECT_FLAG_MANAGED)) return true;
    if (g_ReadOnlyCount > 0) {
        ReportRuntimeError("Writing to variable '%s' in managed object '%s' which is read-only. %s",
                           Variable_NameOfId(id), ObjectNameOf(instance), g_ReadOnlyReason);
        return false;
    }
    if ((value->kind & KIND_MASK) == VALUE_REF && RValue_RefType(*value) == REFTYPE_INSTANCE) {
        const CInstance* referenced = Instance_FindById(RValue_RefIndex(*value));
        if (referenced && !(referenced->m_Instflags & INSTFLAG_MANAGED)) {
            ReportRuntimeError(
                "Writing reference to unmanaged object '%s' to variable '%s' in managed object '%s'.",
                ObjectNameOf(referenced), Variable_NameOfId(id), ObjectNameOf(instance));
            return false;
        }
    }
    return true;
}

} // namespace

bool Rollback_IsManagedCheckOn() {
    return g_ManagedCheck;
}

void Rollback_SetManagedCheck(bool on) {
    g_ManagedCheck = on;
    g_VariableWriteHooks.instanceWriteAllowed = on ? ManagedWriteAllowed : nullptr;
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
