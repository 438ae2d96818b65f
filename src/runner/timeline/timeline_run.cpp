#include "runner/timeline/timeline_run.h"

#include "runner/room_change.h"
#include "runner/timeline/timeline.h"
#include "runner/timeline/timeline_table.h"
#include "runtime/functions/function_registry.h"
#include "runtime/scripts/script.h"
#include "world/event/event.h"
#include "world/event/event_context.h"
#include "world/event/event_pass.h"
#include "world/instance.h"
#include "world/room.h"

namespace {

// The event context of one moment, restored however the moment ends.
class MomentContext {
public:
    MomentContext(int32_t timeline, int32_t time)
        : type_(g_EventType), number_(g_EventNumber), object_(g_EventObject) {
        g_EventType = EVENT_TYPE_TIMELINE;
        g_EventNumber = time;
        g_EventObject = timeline;
    }
    ~MomentContext() {
        g_EventType = type_;
        g_EventNumber = number_;
        g_EventObject = object_;
    }
    MomentContext(const MomentContext&) = delete;
    MomentContext& operator=(const MomentContext&) = delete;

private:
    int32_t type_, number_, object_;
};

// Runs the moment at k when the timeline still has it: a moment may have deleted the timeline or
// removed moments since the range was taken.
void RunMoment(CInstance* instance, int32_t index, int32_t k) {
    const CTimeLine* timeline = TimeLine_Data(index);
    if (!timeline || k >= timeline->MomentCount()) return;
    PerformTimelineMoment(instance, instance, index, k);
}

void AdvanceInstance(CInstance* instance) {
    CInstancePath* path = instance->pPath;
    const int32_t index = path->i_timelineindex;
    const CTimeLine* timeline = TimeLine_Data(index);
    if (!timeline || timeline->MomentCount() == 0) return;
    const float p = path->i_timelineposition;
    const float s = path->i_timelinespeed;
    const float q = path->i_timelineprevposition;
    // The end of the range is the position the step moves to, so a moment lands in exactly one step.
    const float next = p + s;

    if (s > 0) {
        const int32_t end = timeline->FindAtOrAfter(next);
        for (int32_t k = timeline->FindAtOrAfter(p); k < end; ++k) RunMoment(instance, index, k);
    } else if (s < 0) {
        const int32_t end = timeline->FindAtOrBefore(next);
        for (int32_t k = timeline->FindAtOrBefore(p); k > end; --k) RunMoment(instance, index, k);
    } else {
        const int32_t end = timeline->FindAtOrAfter(p);
        for (int32_t k = timeline->FindAtOrAfter(q); k < end; ++k) RunMoment(instance, index, k);
    }

    // The record stays with the instance for its life; a moment cannot take it away.
    if (path->i_timelineposition == p) path->i_timelineposition = next;
    path->i_timelineprevposition = p;
    if (!(instance->m_Instflags & INSTFLAG_TIMELINE_LOOP)) return;
    timeline = TimeLine_Data(index);
    if (!timeline || timeline->MomentCount() == 0) return;
    const float last = static_cast<float>(timeline->MomentTime(timeline->MomentCount() - 1));
    if (s >= 0) {
        if (path->i_timelineposition > last) path->i_timelineposition = 0;
    } else if (path->i_timelineposition < 0) {
        path->i_timelineposition = last;
    }
}

} // namespace

void PerformTimelineMoment(BRObjectBase* self, BRObjectBase* other, int32_t timeline, int32_t moment) {
    if (g_RoomChangeCode != ROOM_CHANGE_NONE) return;
    const CTimeLine* t = TimeLine_Data(timeline);
    if (!t) return;
    const TimelineHandler handler = t->MomentHandler(moment);
    if (handler == 0) return;
    MomentContext context(timeline, t->MomentTime(moment));
    // From here the timeline may go: the handler stays until the moment returns.
    TimelineRunScope running;
    if (TimelineHandler_IsScript(handler)) {
        int32_t id = TimelineHandler_Script(handler);
        // A script asset index names the script's function id.
        if (id < FUNCTION_ID_SCRIPT_BASE) id += FUNCTION_ID_SCRIPT_BASE;
        ScopedRValue result;
        Script_Perform(id, self, other, 0, result, nullptr);
    } else {
        TimelineHandler_Event(handler)->Execute(self, other);
    }
}

void ProcessTimelines() {
    CRoom* room = CurrentRoom;
    if (!room) return;
    const uint64_t stamp = Event_TakePassStamp();
    for (CInstance* instance = room->m_active.first; instance;) {
        CInstance* next = instance->m_pNext;
        if (!Event_PassSkips(instance, stamp, INSTFLAG_EVENT_EXCLUDED) &&
            (instance->m_Instflags & INSTFLAG_TIMELINE_RUNNING) && instance->pPath &&
            instance->pPath->i_timelineindex >= 0) {
            AdvanceInstance(instance);
        }
        instance = next;
    }
}
