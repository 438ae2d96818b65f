// Changes that script built-ins request during an event stage and the step applies between stages
// (Runner_ApplyDeferredChanges after each stage, and the draw after its events): the
// pending-instance set (activation changes), the changed-instances list (object changes), the
// layer-move list; the removal of instances marked for deletion; and the runner's event-pass
// counter.
#pragma once

#include <cstdint>
#include <vector>

class CInstance;

// Each event pass takes the counter and advances it; a new instance copies it as its creation stamp.
extern uint64_t EventPassCounter;

// Raised when an instance's activation changes: the instance lists and the draw lists must be
// brought up to date.
extern bool g_InstanceListsChanged;
extern bool g_InstanceDrawListsChanged;

// The pending-instance set: instances whose activation was changed (each held once).
void Runner_AddPendingInstance(CInstance* instance);
bool Runner_IsPendingInstance(const CInstance* instance);
int32_t Runner_PendingInstanceCount();
void Runner_ClearPendingInstances();
CInstance* Runner_PendingInstanceAt(int32_t index); // null outside the set
// The changed-instances list, in the order of the changes (each held once; the instance's flag
// 0x40000 says it is held).
void Runner_AddChangedInstance(CInstance* instance);
bool Runner_IsChangedInstance(const CInstance* instance);
int32_t Runner_ChangedInstanceCount();
// Each changed instance leaves its previous object's lists and joins its new object's; the list
// is emptied.
void Runner_RelinkChangedInstances();
CInstance* Runner_ChangedInstanceAt(int32_t index); // null outside the list
// The layer-move list: instances whose depth was set during a stage, each once, in order.
void Runner_AddLayerMove(CInstance* instance);
bool Runner_IsLayerMove(const CInstance* instance);
void Runner_ClearLayerMoves();
// Moves the list into `out` (emptied first) and empties it.
void Runner_TakeLayerMoves(std::vector<CInstance*>& out);

// Forgets a dying instance in all three.
void Instance_RemoveFromLists(CInstance* instance);
// Empties all three (room end).
void Runner_ClearInstanceSets();

// Applies the pending activations and the object changes, then the layer moves, particle depth
// changes and layer element removals.
void Runner_ApplyDeferredChanges();
// Removes the current room's instances marked for deletion (after their Clean Up event).
void Runner_RemoveMarkedInstances();
