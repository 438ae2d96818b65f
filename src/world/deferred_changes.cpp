#include "world/deferred_changes.h"

#include <algorithm>
#include <vector>

#include "base/profiler_hook.h"
#include "world/instance.h"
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
std::vector<CInstance*>& LayerMoves() {
    static std::vector<CInstance*> list;
    return list;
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
    if (!Holds(LayerMoves(), instance)) LayerMoves().push_back(instance);
}
bool Runner_IsLayerMove(const CInstance* instance) {
    return Holds(LayerMoves(), instance);
}
void Runner_ClearLayerMoves() {
    LayerMoves().clear();
}

void Instance_RemoveFromLists(CInstance* instance) {
    RemoveAll(Pending(), instance);
    RemoveAll(Changed(), instance);
    RemoveAll(LayerMoves(), instance);
    instance->m_Instflags &= ~INSTFLAG_OBJECT_CHANGED;
}

void Runner_ClearInstanceSets() {
    for (CInstance* instance : Changed()) instance->m_Instflags &= ~INSTFLAG_OBJECT_CHANGED;
    Pending().clear();
    Changed().clear();
    LayerMoves().clear();
}

void Runner_ApplyDeferredChanges() {
    ProfilerStageScope section(PROFILE_STAGE_UPDATE_ACTIVE_LISTS);
    if (Runner_PendingInstanceCount() > 0) {
        if (CurrentRoom) CurrentRoom->UpdateActiveLists();
        Runner_ClearPendingInstances();
    }
    Runner_RelinkChangedInstances();
    // LEAST(world): layer moves, particle-system depth changes and element removals join here with
    // layers; until then an instance has no layer to move to.
    Runner_ClearLayerMoves();
}

void Runner_RemoveMarkedInstances() {
    if (CurrentRoom) CurrentRoom->RemoveMarkedInstances(false);
}
