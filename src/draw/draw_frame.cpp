#include "draw/draw_frame.h"

#include "runner/event/perform_event.h"
#include "runner/step/deferred_changes.h"

namespace {
int g_ResetCount = 0;

void DrawPass(int subtype) {
    PerformEventAll(EVENT_DRAW, subtype);
    Runner_ApplyDeferredChanges();
}
}  // namespace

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

void Graphics_ResetDevice() { ++g_ResetCount; }

int Graphics_ResetCount() { return g_ResetCount; }
