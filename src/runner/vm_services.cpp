#include "runner/vm_services.h"

#include "base/memory_manager.h"
#include "base/profiler_hook.h"
#include "net/rollback_managed.h"
#include "runner/host.h"
#include "runner/options.h"
#include "runtime/bytecode/vm_services.h"
#include "runtime/calls.h"
#include "runtime/instance_iterator.h"
#include "runtime/with_iterator.h"
#include "world/object_type.h"

namespace {

BRObjectBase* FirstInstance(int32_t target, BRObjectBase* self, BRObjectBase* other) {
    InstanceIterator iterator;
    InstanceIterator_Init(&iterator, target, self, other, false);
    return InstanceIterator_Current(&iterator);
}

// The with statement's own collection: a list (null entry first) for all instances and object
// indices, a single instance for an instance id.
int32_t WithTargets(int32_t target, BRObjectBase*** list) {
    *list = nullptr;
    WithIterator iterator;
    BRObjectBase* self = nullptr;
    BRObjectBase* other = nullptr;
    RValue number;
    RValue_InitReal(&number, target);
    number.flags = 0;
    const int32_t count = WithIterator_Begin(&iterator, &self, &other, &number);
    if (count <= 0) {
        WithIterator_Free(&iterator);
        return 0;
    }
    if (!iterator.targets) {
        auto** one = static_cast<BRObjectBase**>(MemMgr_Alloc(2 * sizeof(BRObjectBase*)));
        one[1] = self;
        *list = one;
        return 1;
    }
    *list = iterator.targets;
    return count;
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
    g_VMServices.methodOtherIsCaller = [] { return g_MethodCallerSelfIsOther; };
    g_VMServices.readOnlyReason = ReadOnlyReason;
    g_VMServices.withTargets = WithTargets;
    // Sections of byte-code entries and built-ins while the profiler measures a frame.
    g_VMServices.profilerOn = Profiler_Active;
    g_VMServices.profileBegin = [](int32_t kind, int32_t id) {
        g_ProfilerHooks.beginSection(static_cast<uint32_t>(kind), static_cast<uint32_t>(id));
    };
    g_VMServices.profileEnd = [] { g_ProfilerHooks.endSection(); };
    // The debugger's watch expressions never run in this program.
}
