#include "runner/step/deferred_changes.h"

#include <vector>

#include "runner/deferred_changes.h"
#include "world/layers/layer_instances.h"
#include "world/layers/layer_removal.h"
#include "world/room.h"

void Runner_ApplyDeferredChanges() {
    if (Runner_PendingInstanceCount() > 0) {
        if (CurrentRoom) CurrentRoom->UpdateActiveLists();
        Runner_ClearPendingInstances();
    }
    Runner_RelinkChangedInstances();
    // Instances whose depth was set move to the layer of their depth (the list's storage is reused
    // from step to step).
    static std::vector<CInstance*> moves;
    Runner_TakeLayerMoves(moves);
    for (CInstance* instance : moves) Layer_ApplyInstanceDepth(CurrentRoom, instance);
    moves.clear();
    // Particle-system depth changes join here with particles.
    Layer_ApplyPendingRemovals(CurrentRoom);
}

void Runner_RemoveMarkedInstances() {
    if (CurrentRoom) CurrentRoom->RemoveMarkedInstances(false);
}
