// The instances carried over a room change: persistent instances and instances on UI layers,
// each with the name of the layer it was on. Collected when a room ends and placed into the next
// room when it starts; while carried they belong to no room and are kept alive by the collector's
// global object container.
#pragma once

#include <cstdint>

class CInstance;

void Runner_AddPersistent(CInstance* instance);
// Collects the current room's carried-over instances at its end (roomEnding) or for a saved game
// (UI-layer instances only); every instance's physics body is dropped. A persistent room releases
// the collected instances (they are not held twice). Deferred changes and removals follow.
void Runner_CollectPersistent(bool roomEnding);
// Places the collected instances into the current room, then empties the lists.
void Runner_RestorePersistent();
// Forgets the collected instances (game end: deleted while the collector does not own them).
void Runner_ClearPersistent();
// A restart: the collected persistent instances leave the lists and the game (the collector takes
// them, or they are deleted while it is off); instances carried because they live on UI layers stay.
void Runner_DropPersistentInstances();

int32_t Runner_PersistentCount();
CInstance* Runner_PersistentAt(int32_t index);
// The layer name an instance was on (null: none, or a layer the runner made).
const char* Runner_PersistentLayerName(int32_t index);
