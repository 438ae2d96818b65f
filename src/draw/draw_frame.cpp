#include "draw/draw_frame.h"

#include "world/deferred_changes.h"
#include "world/event/event.h"
#include "world/event/perform_event.h"
#include "world/instance.h"
#include "world/room.h"
#include "world/room_change_code.h"

namespace {

// One draw event to every visible instance of the room in list order (the layers' depth order
// joins with layers); an instance added by a draw event is drawn in the same pass.
void DrawPass(int subtype) {
    if (CurrentRoom && g_RoomChangeCode == ROOM_CHANGE_NONE) {
        for (CInstance* instance = CurrentRoom->m_active.first; instance; instance = instance->m_pNext) {
            if ((instance->m_Instflags & (INSTFLAG_EVENT_EXCLUDED | INSTFLAG_VISIBLE)) != INSTFLAG_VISIBLE)
                continue;
            PerformEvent(instance, instance, instance->i_objectindex, EVENT_DRAW, subtype, false);
        }
    }
    Runner_ApplyDeferredChanges();
}
} // namespace

void Runner_DrawFrame() {
    DrawPass(EVENT_DRAW_PRE);
    // The room through the default view: Draw Begin, the layers' Draw, Draw End.
    DrawPass(EVENT_DRAW_BEGIN);
    DrawPass(EVENT_DRAW_NORMAL);
    DrawPass(EVENT_DRAW_END);
    DrawPass(EVENT_DRAW_POST);
    // The GUI pass; the Draw Begin, Draw and Draw End of screen-space UI layers join with them.
    DrawPass(EVENT_DRAW_GUI_BEGIN);
    DrawPass(EVENT_DRAW_GUI);
    DrawPass(EVENT_DRAW_GUI_END);
}
