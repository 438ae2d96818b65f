// Destroying an instance (instance_destroy and the rollback clean-up).
//
// LEAST(builtins) until the instance built-ins land: the destroy path without the rollback session's
// deferral.
#include "world/event/event.h"
#include "world/event/perform_event.h"
#include "world/instance.h"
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
