// What rooms and instances ask of rollback sessions, which live in net above the world. Net fills
// the hooks at start-up (Net_RegisterHooks); while one is empty the world answers as when no
// session runs: managed instances may be created, no clean-up waits, the frames are 0.
#pragma once

#include <cstdint>

struct RollbackHooks {
    // Whether creating managed instances is forbidden now (draw and destroy events, before the
    // rollback start event of a session).
    bool (*managedCreationForbidden)();
    // Managed instances destroyed under rollback whose clean-up is still pending; one is done.
    int32_t (*pendingCleanups)();
    void (*cleanupDone)();
    // The current rollback frame and the confirmed frame up to which clean-ups may run.
    int64_t (*frame)();
    int64_t (*confirmedFrame)();
};
extern RollbackHooks g_RollbackHooks;
