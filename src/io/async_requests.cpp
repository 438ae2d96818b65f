#include "io/async_requests.h"

#include <cstring>
#include <mutex>

#include "base/memory_manager.h"
#include "io/buffer_table.h"
#include "io/ds_map.h"
#include "io/http_request.h"

int32_t g_AsyncLoad = -1;

namespace {

int32_t g_NextId = 0; // taken under HttpMutex; extensions may read it
HTTP_REQ_CONTEXT* g_Head = nullptr;

// A record of PostAsyncEvent: complete at once; its process routine hands over the map.
struct PostedEvent : HTTP_REQ_CONTEXT {
    ~PostedEvent() override {
        if (map >= 0) DestroyDsMap(map); // never delivered
        if (buffer >= 0) FreeBuffer(buffer);
    }
    int32_t map = -1;
    int32_t event = 0;
    int32_t buffer = -1;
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
        record->m_pNext = nullptr;
        if (!Http_DetachRecord(record)) delete record;
    }
}

int32_t AsyncRequests_Add(HTTP_REQ_CONTEXT* record) {
    std::lock_guard<Mutex> lock(HttpMutex());
    if (record->m_id == 0) record->m_id = __atomic_add_fetch(&g_NextId, 1, __ATOMIC_RELAXED);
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

int32_t* AsyncRequests_IdCounter() {
    return &g_NextId;
}

void PostAsyncEvent(int32_t mapIndex, int32_t eventNumber) {
    PostAsyncEventWithBuffer(mapIndex, -1, eventNumber);
}

void PostAsyncEventWithBuffer(int32_t mapIndex, int32_t bufferIndex, int32_t eventNumber) {
    auto* record = new PostedEvent();
    record->map = mapIndex;
    record->event = eventNumber;
    record->buffer = bufferIndex;
    record->m_status = HTTP_STATUS_COMPLETE;
    record->m_pProcess = ProcessPosted;
    AsyncRequests_Add(record);
}
