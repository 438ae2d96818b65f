#include "world/layers/layer_script_instance.h"

#include "runtime/collector.h"
#include "world/instance.h"
#include "world/instance_list.h"
#include "world/object_type.h"

namespace {
CInstance* g_ScriptInstance = nullptr;
} // namespace

CInstance* Layer_ScriptInstance() {
    return g_ScriptInstance;
}

void Layer_EnsureScriptInstance() {
    if (g_ScriptInstance) return;
    g_ScriptInstance = new CInstance(0, 0, 0, Object_InternalIndex(), false);
    Room_SetRuntimeInstance(RUNTIME_INSTANCE_LAYER, g_ScriptInstance);
}

void Layer_DropScriptInstance() {
    CInstance* instance = g_ScriptInstance;
    if (!instance) return;
    g_ScriptInstance = nullptr;
    Room_SetRuntimeInstance(RUNTIME_INSTANCE_LAYER, nullptr);
    // Left to the collector, it must not reach for the internal object, which a new data file frees.
    instance->DetachFromRoom();
    if (!GC_IsEnabled()) delete instance;
}
