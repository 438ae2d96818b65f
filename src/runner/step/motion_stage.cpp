// The motion stage of the step.
#include "base/profiler_hook.h"
#include "motion/physics.h"
#include "runner/frame/frame.h"
#include "runner/step/stages.h"
#include "world/deferred_changes.h"
#include "world/event/event.h"
#include "world/event/event_pass.h"
#include "world/event/perform_event.h"
#include "world/instance.h"
#include "world/room.h"

void ProcessMotion(bool anyPath) {
    CRoom* room = CurrentRoom;
    if (!room) return;
    ProfilerStageScope section(PROFILE_STAGE_HANDLE_INSTANCE_MOVEMENT);
    if (room->m_pPhysicsWorld) {
        PhysicsWorld_Step(room->m_pPhysicsWorld, Frame_Clocks().stepFps, anyPath);
        return;
    }
    const uint64_t stamp = Event_TakePassStamp();
    for (CInstance* instance = room->m_active.first; instance; instance = instance->m_pNext) {
        instance->ApplyFrictionGravity();
        // End Of Path goes to instances made no later than this pass.
        if (instance->AdvancePath() && instance->m_creationStamp <= stamp)
            PerformEventGuarded(instance, instance, EVENT_OTHER, OTHER_END_OF_PATH);
        instance->SetPosition(instance->i_x + instance->i_hspeed, instance->i_y + instance->i_vspeed);
    }
}
