#include "runner/step/deferred_changes.h"

// The deferred lists join here with the rooms and instances; until then nothing is ever deferred.
void Runner_ApplyDeferredChanges() {}
void Runner_RemoveMarkedInstances() {}
