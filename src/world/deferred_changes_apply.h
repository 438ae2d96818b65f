// Changes that scripts ask for during an event stage and that are applied between stages.
#pragma once

// Applies the pending activations, object changes, layer moves, particle depth changes and layer
// element removals.
void Runner_ApplyDeferredChanges();
// Removes the current room's instances marked for deletion (after their Clean Up event).
void Runner_RemoveMarkedInstances();
