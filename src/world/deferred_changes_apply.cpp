#include "world/deferred_changes_apply.h"

#include "world/deferred_changes.h"
#include "world/room.h"

void Runner_ApplyDeferredChanges() {
    if (Runner_PendingInstanceCount() > 0) {
        if (CurrentRoom) CurrentRoom->UpdateActiveLists();
        Runner_ClearPendingInstances();
    }
    Runner_RelinkChangedInstances();
    // Layer moves, particle-system depth changes and element removals join here with layers; until
    // then an instance has no layer to move to.
    Runner_ClearLayerMoves();
}

void Runner_RemoveMarkedInstances() {
    if (CurrentRoom) CurrentRoom->RemoveMarkedInstances(false);
}
