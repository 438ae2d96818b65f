#include "runner/step/async_delivery.h"

#include <deque>
#include <mutex>

#include "base/memory_manager.h"
#include "io/async_requests.h"
#include "io/ds_map.h"
#include "runner/step/stages.h"
#include "runtime/calls.h"
#include "runtime/global_object.h"
#include "runtime/json_value.h"
#include "runtime/value.h"
#include "world/event/event.h"
#include "world/event/event_pass.h"
#include "world/event/perform_event.h"
#include "world/instance.h"

namespace {

// Nodes {callback, argument}, in arrival order; main thread only.
struct CallbackNode {
    RValue callback;
    RValue argument;
};
std::deque<CallbackNode>& Queue() {
    static auto* queue = new std::deque<CallbackNode>(); // lives for the process
    return *queue;
}

void RunScriptCallbacks() {
    while (!Queue().empty()) {
        CallbackNode node = Queue().front();
        Queue().pop_front();
        // The node's values are released however the call ends.
        struct Release {
            CallbackNode& n;
            ~Release() {
                RValue_Release(&n.callback);
                RValue_Release(&n.argument);
            }
        } release{node};
        ScopedRValue result;
        RValue* args[] = {&node.argument};
        Method_Call(g_pGlobal, g_pGlobal, result, 1, node.callback, args);
    }
}

// The map in async_load for one delivery: destroyed (when still there) and async_load back at -1
// when the delivery ends, also when an exception leaves the event.
struct AsyncLoadScope {
    AsyncLoadScope() { g_AsyncLoad = -1; }
    ~AsyncLoadScope() {
        if (g_AsyncLoad >= 0) DestroyDsMap(g_AsyncLoad);
        g_AsyncLoad = -1;
    }
    AsyncLoadScope(const AsyncLoadScope&) = delete;
    AsyncLoadScope& operator=(const AsyncLoadScope&) = delete;
};

// A completed record taken off the list: its clean-up runs and it is deleted however the delivery
// ends. Declared before the map's scope, so the map goes first.
struct TakenRecord {
    HTTP_REQ_CONTEXT* record;
    ~TakenRecord() {
        if (record->m_pCleanup) record->m_pCleanup(record);
        delete record;
    }
};

void DeliverProgress(HTTP_REQ_CONTEXT* record) {
    AsyncLoadScope map;
    // The request's thread still counts the bytes.
    const int32_t contentLength = __atomic_load_n(&record->m_contentLength, __ATOMIC_RELAXED);
    const int32_t downloaded = __atomic_load_n(&record->m_downloaded, __ATOMIC_RELAXED);
    g_AsyncLoad =
        CreateDsMap(5, "id", static_cast<double>(record->m_id), nullptr, "status", 1.0, nullptr, "url", 0.0,
                    record->m_pURL ? record->m_pURL : "", "contentLength", static_cast<double>(contentLength),
                    nullptr, "sizeDownloaded", static_cast<double>(downloaded), nullptr);
    PerformAsyncEvent(OTHER_ASYNC_HTTP);
}

void DeliverComplete(HTTP_REQ_CONTEXT* record) {
    TakenRecord taken{record};
    AsyncLoadScope map;
    if (!record->m_pProcess) return;
    const int32_t event = record->m_pProcess(record, record->m_pUserData, &g_AsyncLoad);
    if (event >= 60) PerformAsyncEvent(event);
}

void Visit(CInstance* instance, int32_t objectIndex, void* context) {
    PerformEventDirect(instance, instance, objectIndex, EVENT_OTHER, *static_cast<int32_t*>(context));
}

} // namespace

void QueueScriptCallback(const RValue& callback, char* text) {
    CallbackNode node;
    RValue_InitUndefined(&node.callback);
    RValue_InitUndefined(&node.argument);
    RValue_Assign(&node.callback, &callback);
    if (text) {
        JsonParseToRValue(&node.argument, text);
        MemMgr_Free(text);
    } else {
        RValue_AssignReal(&node.argument, 0);
    }
    Queue().push_back(node);
}

int32_t ScriptCallbackQueue_Count() {
    return static_cast<int32_t>(Queue().size());
}

void PerformAsyncEvent(int32_t subtype) {
    if (!Event_IsAsyncSubtype(subtype)) return;
    // The room's sequences are offered the event first here with sequences (75: "event_async_system").
    Event_WalkList(EVENT_OTHER, subtype, Event_TakePassStamp(), INSTFLAG_EVENT_EXCLUDED, Visit, &subtype);
}

void ProcessAsyncRequests() {
    Http_ReapThreads();
    // Held across the events, so producers wait; re-entrant, so scripts may start requests.
    std::lock_guard<Mutex> lock(HttpMutex());
    RunScriptCallbacks();
    HTTP_REQ_CONTEXT*& head = AsyncRequests_Head();
    HTTP_REQ_CONTEXT* previous = nullptr;
    for (HTTP_REQ_CONTEXT* record = head; record;) {
        if (!record->m_active) {
            previous = record;
            record = record->m_pNext;
            continue;
        }
        if (record->m_pProgress) record->m_pProgress(record);
        // A request's thread moves the status on with a release store: what it wrote before is
        // seen here.
        const int32_t status = __atomic_load_n(&record->m_status, __ATOMIC_ACQUIRE);
        if (status == HTTP_STATUS_COMPLETE) {
            (previous ? previous->m_pNext : head) = record->m_pNext;
            record->m_pNext = nullptr;
            DeliverComplete(record);
            // The events may have added or removed requests.
            previous = nullptr;
            record = head;
            continue;
        }
        if (status == HTTP_STATUS_PROGRESS && record->m_pProcess) DeliverProgress(record);
        previous = record;
        record = record->m_pNext;
    }
}
