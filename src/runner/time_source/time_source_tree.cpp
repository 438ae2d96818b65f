#include "runner/time_source/time_source_tree.h"

#include <unordered_map>

#include "base/console.h"
#include "runner/frame/frame.h"
#include "runner/time_source/time_source.h"

namespace {

CTimeSource* g_GlobalRoot = nullptr;
CStatefulTimeSource* g_GameRoot = nullptr;
CTimeSource* g_HiddenRoot = nullptr;
int32_t g_NextId = 0;
std::unordered_map<int32_t, CTimeSource*>* g_Registry = nullptr;

} // namespace

void TimeSource_Init() {
    if (!g_GlobalRoot) {
        g_GlobalRoot = new CTimeSource(TIME_SOURCE_PLAIN, TIME_SOURCE_GLOBAL);
        g_NextId = TIME_SOURCE_GLOBAL + 1;
    }
    if (!g_GameRoot) {
        g_GameRoot = new CStatefulTimeSource(TIME_SOURCE_STATEFUL, TIME_SOURCE_GAME);
        g_GameRoot->m_state = TIME_SOURCE_ACTIVE;
        g_NextId = TIME_SOURCE_GAME + 1;
    }
    if (!g_HiddenRoot) {
        g_HiddenRoot = new CTimeSource(TIME_SOURCE_PLAIN, TIME_SOURCE_HIDDEN);
        g_NextId = TIME_SOURCE_HIDDEN + 1;
    }
    if (!g_Registry) {
        g_Registry = new std::unordered_map<int32_t, CTimeSource*>();
        (*g_Registry)[TIME_SOURCE_GLOBAL] = g_GlobalRoot;
        (*g_Registry)[TIME_SOURCE_GAME] = g_GameRoot;
    }
}

void TimeSource_Free() {
    delete g_GlobalRoot;
    delete g_GameRoot;
    delete g_HiddenRoot;
    g_GlobalRoot = nullptr;
    g_GameRoot = nullptr;
    g_HiddenRoot = nullptr;
    delete g_Registry;
    g_Registry = nullptr;
}

void TimeSource_DestroyGameSources() {
    if (!g_GameRoot) return;
    std::vector<CTimeSource*> stack(g_GameRoot->Children().begin(), g_GameRoot->Children().end());
    while (!stack.empty()) {
        CTimeSource* source = stack.back();
        stack.pop_back();
        TimeSource_Unregister(source->Index());
        stack.insert(stack.end(), source->Children().begin(), source->Children().end());
    }
    g_GameRoot->RemoveChild(g_GameRoot);
}

CTimeSource* TimeSource_Find(int32_t id) {
    if (!g_Registry) return nullptr;
    const auto found = g_Registry->find(id);
    return found != g_Registry->end() ? found->second : nullptr;
}

CTimeSource* TimeSource_GlobalRoot() {
    return g_GlobalRoot;
}
CStatefulTimeSource* TimeSource_GameRoot() {
    return g_GameRoot;
}
CTimeSource* TimeSource_HiddenRoot() {
    return g_HiddenRoot;
}

int32_t TimeSource_NextId() {
    return g_NextId++;
}

void TimeSource_Register(CTimeSource* source) {
    if (g_Registry) (*g_Registry)[source->Index()] = source;
}

void TimeSource_Unregister(int32_t id) {
    // The roots stay registered.
    if (g_Registry && id != TIME_SOURCE_GLOBAL && id != TIME_SOURCE_GAME) g_Registry->erase(id);
}

int32_t TimeSource_Count() {
    const int32_t hidden = g_HiddenRoot ? static_cast<int32_t>(g_HiddenRoot->Children().size()) : 0;
    const int32_t registered = g_Registry ? static_cast<int32_t>(g_Registry->size()) : 0;
    return hidden + registered - 2;
}

void TimeSources_AddFrameTime(int64_t elapsedMicros) {
    const uint64_t amount = elapsedMicros > 0 ? static_cast<uint64_t>(elapsedMicros) : 0;
    if (g_GlobalRoot) g_GlobalRoot->AddTime(amount);
    if (g_HiddenRoot) g_HiddenRoot->AddTime(amount);
}

void ProcessTimeSources() {
    TimeSource_ProcessStep(Frame_Clocks().frameInterval);
}

void TimeSource_ProcessStep(int64_t gameMicros) {
    if (!g_GlobalRoot || !g_GameRoot || !g_HiddenRoot) return;
    g_GlobalRoot->PropagateTime();
    g_HiddenRoot->PropagateTime();
    g_GameRoot->AddTime(gameMicros > 0 ? static_cast<uint64_t>(gameMicros) : 0);
    g_GameRoot->PropagateTime();
    g_GlobalRoot->Visit();
    g_HiddenRoot->Visit();
    g_GameRoot->Visit();
}

void TimeSource_DestroySelfDestructing(int32_t id) {
    if (!g_HiddenRoot) {
        g_pDebugConsole->Output("Error: Failed to find the self-destructing time source parent\n");
        return;
    }
    CTimeSource* source = g_HiddenRoot->FindById(id);
    if (!source) {
        g_pDebugConsole->Output("Error: Index %d does not correspond to an existing time source\n", id);
        return;
    }
    CConfigurableTimeSource* configurable = TimeSource_AsConfigurable(source);
    if (!configurable) {
        g_pDebugConsole->Output("Error: Cannot destroy a built-in time source\n");
        return;
    }
    // A source whose callback runs is deleted by the visit once the callback has returned.
    if (configurable->m_executing)
        configurable->MarkForDestroy(false);
    else
        configurable->GetParent()->RemoveChild(configurable);
}
