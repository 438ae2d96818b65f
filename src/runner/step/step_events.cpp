// The step events and the alarms.
#include "base/profiler_hook.h"
#include "runner/step/stages.h"
#include "world/event/event.h"
#include "world/event/event_pass.h"
#include "world/event/perform_event.h"
#include "world/instance.h"

void PerformStepEvents(int32_t subtype) {
    ProfilerStageScope section(PROFILE_STAGE_HANDLE_STEP);
    Event_Pass(EVENT_STEP, subtype);
}

namespace {

void CountDown(CInstance* instance, int32_t, void* context) {
    const int32_t alarm = *static_cast<int32_t*>(context);
    int32_t& counter = instance->timer[alarm];
    if (counter >= 0) --counter;
    if (counter == 0) PerformEventGuarded(instance, instance, EVENT_ALARM, alarm);
}

} // namespace

void ProcessAlarms() {
    ProfilerStageScope section(PROFILE_STAGE_HANDLE_ALARM);
    const uint64_t stamp = Event_TakePassStamp();
    for (int32_t alarm = 0; alarm < INSTANCE_ALARM_COUNT; ++alarm)
        Event_WalkList(EVENT_ALARM, alarm, stamp, INSTFLAG_EVENT_EXCLUDED, CountDown, &alarm);
}
