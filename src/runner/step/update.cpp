// The step of one frame, in its fixed order. "Check" after a stage: the deferred changes are
// applied, then the step returns when a room change is pending (the rest of the step and the draw
// wait for the room change at the end of the frame).
//
// The stages of subsystems not built yet are comments at their place:
// LEAST(sequence): the sequences' Begin Step, update, Step, post-update and End Step work.
// LEAST(net): the socket poll.
// LEAST(motion): the particle systems' update.
#include "runner/step/update.h"

#include "draw/effects/effects_manager.h"
#include "input/input_events.h"
#include "runner/options.h"
#include "runner/room_change.h"
#include "runner/step/async_delivery.h"
#include "runner/step/collision_pass.h"
#include "runner/step/stages.h"
#include "runner/time_source/time_source_tree.h"
#include "runner/timeline/timeline_run.h"
#include "runner/wallpaper/network_manager.h"
#include "ui/frame_timing.h"
#include "world/deferred_changes.h"
#include "world/event/event.h"
#include "world/instance.h"
#include "world/room.h"

namespace {

constexpr uint32_t kColourUpdate = 0xFF0000FF;

// The "Update" section of the overlay's frame timing, closed however the step ends.
struct UpdateSection {
    UpdateSection() { FrameTiming_Begin(kColourUpdate, "Update"); }
    ~UpdateSection() { FrameTiming_End(); }
};

bool Check() {
    Runner_ApplyDeferredChanges();
    return g_RoomChangeCode != ROOM_CHANGE_NONE;
}

// Previous positions and the image advance; notes whether any instance follows a path and whether
// any runs its timeline.
bool AdvanceInstances(CRoom* room, bool* anyTimeline) {
    bool anyPath = false;
    *anyTimeline = false;
    for (CInstance* instance = room->m_active.first; instance; instance = instance->m_pNext) {
        instance->i_xprevious = instance->i_x;
        instance->i_yprevious = instance->i_y;
        if (instance->pPath) {
            instance->pPath->i_pathpositionprevious = instance->pPath->i_pathposition;
            anyPath = anyPath || instance->pPath->i_pathindex >= 0;
        }
        if (instance->m_Instflags & INSTFLAG_TIMELINE_RUNNING) *anyTimeline = true;
        Instance_AdvanceImage(instance);
    }
    return anyPath;
}

} // namespace

void Runner_Update() {
    UpdateSection section;
    CRoom* room = CurrentRoom;
    if (!room) return;
    bool anyTimeline;
    const bool anyPath = AdvanceInstances(room, &anyTimeline);
    room->UpdateLayers();

    // Sequence instances' Begin Step runs first here with sequences.
    PerformStepEvents(STEP_BEGIN);
    if (Check()) return;
    // Sockets are polled here with networking.
    if (Check()) return;
    if (anyTimeline) ProcessTimelines();
    if (Check()) return;
    ProcessTimeSources();
    if (Check()) return;
    ProcessAlarms();
    if (Check()) return;
    KeyboardEvents();
    if (Check()) return;
    JoystickEvents();
    if (Check()) return;
    MouseEvents();
    if (Check()) return;
    g_EffectsManager.Step();
    // The sequences' update and their Step events run here first.
    PerformStepEvents(STEP_NORMAL);
    if (Check()) return;
    // The sequences' post-update work joins here.
    ProcessMotion(anyPath);
    if (Check()) return;
    ProcessBoundaryEvents();
    if (Check()) return;
    ProcessAsyncRequests();
    if (Check()) return;
    if (!room->m_pPhysicsWorld) Runner_CollisionPass();
    if (Check()) return;
    // Sequence End Step events run first here with sequences.
    PerformStepEvents(STEP_END);
    if (Check()) return;
    // Particle systems update here.
    if (g_Wallpaper && g_pNetworkManager) g_pNetworkManager->Process();
}
