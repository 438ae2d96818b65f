#include "io/async_requests.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "base/memory_manager.h"
#include "io/ds_map.h"

int32_t g_AsyncLoad = -1;

namespace {

std::atomic<int32_t> g_NextId{0};
HTTP_REQ_CONTEXT* g_Head = nullptr;

// A record of PostAsyncEvent: complete at once; its process routine hands over the map.
struct PostedEvent : HTTP_REQ_CONTEXT {
    ~PostedEvent() override {
        if (map >= 0) DestroyDsMap(map); // never delivered
    }
    int32_t map = -1;
    int32_t event = 0;
};

int32_t ProcessPosted(HTTP_REQ_CONTEXT* record, void*, int32_t* asyncLoad) {
    auto* posted = static_cast<PostedEvent*>(record);
    *asyncLoad = posted->map;
    posted->map = -1; // handed over: the delivery destroys it
    return posted->event;
}

} // namespace

HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT() {
    MemMgr_Free(m_pURL);
}

void HTTP_REQ_CONTEXT::SetURL(const char* url) {
    MemMgr_Free(m_pURL);
    m_pURL = nullptr;
    if (!url) return;
    const size_t length = strlen(url);
    m_pURL = static_cast<char*>(MemMgr_AllocNoClear(length + 1));
    memcpy(m_pURL, url, length + 1);
}

Mutex& HttpMutex() {
    static Mutex* mutex = new Mutex("HttpMutex"); // lives for the process
    return *mutex;
}

HTTP_REQ_CONTEXT*& AsyncRequests_Head() {
    return g_Head;
}

void AsyncRequests_Init() {
    std::lock_guard<Mutex> lock(HttpMutex());
    while (g_Head) {
        HTTP_REQ_CONTEXT* record = g_Head;
        g_Head = record->m_pNext;
        delete record;
    }
}

int32_t AsyncRequests_Add(HTTP_REQ_CONTEXT* record) {
    std::lock_guard<Mutex> lock(HttpMutex());
    if (record->m_id == 0) record->m_id = ++g_NextId;
    record->m_pNext = nullptr;
    HTTP_REQ_CONTEXT** tail = &g_Head;
    while (*tail) tail = &(*tail)->m_pNext;
    *tail = record;
    return record->m_id;
}

int32_t AsyncRequests_Count() {
    std::lock_guard<Mutex> lock(HttpMutex());
    int32_t n = 0;
    for (HTTP_REQ_CONTEXT* r = g_Head; r; r = r->m_pNext) ++n;
    return n;
}

void Http_ReapThreads() {}

void PostAsyncEvent(int32_t mapIndex, int32_t eventNumber) {
    auto* record = new PostedEvent();
    record->map = mapIndex;
    record->event = eventNumber;
    record->m_status = HTTP_STATUS_COMPLETE;
    record->m_pProcess = ProcessPosted;
    AsyncRequests_Add(record);
}
