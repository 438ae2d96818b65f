// Destroying an instance (instance_destroy and the rollback clean-up).
//
// Least form until the instance built-ins land: the destroy path without the rollback session's
// deferral.
#include "builtins/instance_destroy.h"

#include "runner/event/event.h"
#include "runner/event/perform_event.h"
#include "world/instance.h"
#include "world/instance_map.h"
#include "world/layers/layer_hooks.h"
#include "world/room.h"

void CInstance::Destroy() {
    if (m_Instflags & INSTFLAG_MARKED) return;
    PerformEvent(this, this, i_objectindex, EVENT_DESTROY, 0, false);
    PerformEvent(this, this, i_objectindex, EVENT_CLEANUP, 0, false);
    // Marked once, even when an event above destroyed it too.
    if (m_Instflags & INSTFLAG_MARKED) return;
    m_Instflags |= INSTFLAG_MARKED;
    ++g_MarkedInstanceCount;
}

void DestroyInstances(BRObjectBase*, BRObjectBase*, int32_t id, bool runDestroy, bool) {
    CInstance* instance = Instance_FindById(id);
    if (!instance || (instance->m_Instflags & (INSTFLAG_DEACTIVATED | INSTFLAG_MARKED))) return;
    if (runDestroy) {
        instance->Destroy();
        return;
    }
    instance->m_Instflags |= INSTFLAG_MARKED;
    ++g_MarkedInstanceCount;
}

void Builtins_RegisterLayerHooks() {
    g_LayerHooks.destroyInstance = [](int32_t id) { DestroyInstances(nullptr, nullptr, id, true, false); };
}
