#include "world/deferred_changes.h"

#include <algorithm>
#include <vector>

#include "base/profiler_hook.h"
#include "runtime/open_hash_map.h"
#include "world/instance.h"
#include "world/layers/layer_instances.h"
#include "world/layers/layer_removal.h"
#include "world/room.h"

uint64_t EventPassCounter = 0;
bool g_InstanceListsChanged = false;
bool g_InstanceDrawListsChanged = false;

namespace {

std::vector<CInstance*>& Pending() {
    static std::vector<CInstance*> list;
    return list;
}
std::vector<CInstance*>& Changed() {
    static std::vector<CInstance*> list;
    return list;
}
// The layer-move list in order, with a set that answers "listed?" at once (every depth write of a
// step asks it); both keep their storage from step to step.
struct LayerMoveList {
    std::vector<CInstance*> order;
    GCPointerSet held{64};
};
LayerMoveList& LayerMoves() {
    static auto* list = new LayerMoveList(); // lives for the process: instances leave it as they die
    return *list;
}

bool Holds(const std::vector<CInstance*>& list, const CInstance* instance) {
    return std::find(list.begin(), list.end(), instance) != list.end();
}

void RemoveAll(std::vector<CInstance*>& list, const CInstance* instance) {
    list.erase(std::remove(list.begin(), list.end(), instance), list.end());
}

} // namespace

void Runner_AddPendingInstance(CInstance* instance) {
    if (!Holds(Pending(), instance)) Pending().push_back(instance);
}
bool Runner_IsPendingInstance(const CInstance* instance) {
    return Holds(Pending(), instance);
}
int32_t Runner_PendingInstanceCount() {
    return static_cast<int32_t>(Pending().size());
}
void Runner_ClearPendingInstances() {
    Pending().clear();
}
CInstance* Runner_PendingInstanceAt(int32_t index) {
    return index >= 0 && index < Runner_PendingInstanceCount() ? Pending()[static_cast<size_t>(index)]
                                                               : nullptr;
}

void Runner_AddChangedInstance(CInstance* instance) {
    if (!Holds(Changed(), instance)) Changed().push_back(instance);
}
bool Runner_IsChangedInstance(const CInstance* instance) {
    return Holds(Changed(), instance);
}
int32_t Runner_ChangedInstanceCount() {
    return static_cast<int32_t>(Changed().size());
}
CInstance* Runner_ChangedInstanceAt(int32_t index) {
    return index >= 0 && index < Runner_ChangedInstanceCount() ? Changed()[static_cast<size_t>(index)]
                                                               : nullptr;
}

void Runner_RelinkChangedInstances() {
    // RelinkObject clears the instance's flag; the list is taken first so nothing changes under it.
    std::vector<CInstance*> changed;
    changed.swap(Changed());
    for (CInstance* instance : changed) instance->RelinkObject();
}

void Runner_AddLayerMove(CInstance* instance) {
    LayerMoveList& moves = LayerMoves();
    if (moves.held.Contains(instance)) return;
    moves.held.Insert(instance, instance);
    moves.order.push_back(instance);
}
bool Runner_IsLayerMove(const CInstance* instance) {
    return LayerMoves().held.Contains(const_cast<CInstance*>(instance));
}
void Runner_ClearLayerMoves() {
    LayerMoves().order.clear();
    LayerMoves().held.Destroy();
}
void Runner_TakeLayerMoves(std::vector<CInstance*>& out) {
    out.clear();
    out.swap(LayerMoves().order);
    LayerMoves().held.Destroy();
}

void Instance_RemoveFromLists(CInstance* instance) {
    RemoveAll(Pending(), instance);
    RemoveAll(Changed(), instance);
    if (LayerMoves().held.Remove(instance)) RemoveAll(LayerMoves().order, instance);
    instance->m_Instflags &= ~INSTFLAG_OBJECT_CHANGED;
}

void Runner_ClearInstanceSets() {
    for (CInstance* instance : Changed()) instance->m_Instflags &= ~INSTFLAG_OBJECT_CHANGED;
    Pending().clear();
    Changed().clear();
    Runner_ClearLayerMoves();
}

void Runner_ApplyDeferredChanges() {
    ProfilerStageScope section(PROFILE_STAGE_UPDATE_ACTIVE_LISTS);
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
