#include "runner/vm_services.h"

#include "net/rollback_managed.h"
#include "runner/datafile/optn.h"
#include "runner/host.h"
#include "runner/options.h"
#include "runtime/bytecode/vm_services.h"
#include "world/instance_iterator.h"
#include "world/object_type.h"

namespace {

BRObjectBase* FirstInstance(int32_t target, BRObjectBase* self, BRObjectBase* other) {
    InstanceIterator iterator;
    InstanceIterator_Init(&iterator, target, self, other, false);
    return InstanceIterator_Current(&iterator);
}

const char* ReadOnlyReason() {
    return Rollback_ReadOnlyCount() > 0 ? Rollback_ReadOnlyReason() : nullptr;
}

} // namespace

void Runner_RegisterVMServices() {
    g_VMServices.firstInstance = FirstInstance;
    g_VMServices.objectName = Object_GetName;
    g_VMServices.processMessages = Runner_ProcessMessages;
    g_VMServices.headless = [] { return g_Headless; };
    g_VMServices.scriptTrace = [] { return g_ScriptTrace; };
    g_VMServices.methodOtherIsCaller = [] { return g_GameOptions.methodCallerSelfIsOther; };
    g_VMServices.readOnlyReason = ReadOnlyReason;
    // The profiler and the debugger's watch expressions never run in this program.
}
