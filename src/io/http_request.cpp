#include "io/http_request.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/memory_manager.h"
#include "base/thread.h"
#include "io/ds_map.h"
#include "platform/http/http_transfer.h"
#include "runtime/value.h"

namespace {

constexpr int32_t kInitialCapacity = 0x20000;

// A running request: its thread and its record. Main thread only.
struct ThreadSlot {
    std::unique_ptr<RunnerThread> thread;
    HttpRequestContext* record;
    bool detached; // the list let the record go: delete it when the thread ends
};

std::vector<ThreadSlot>& Threads() {
    static auto* threads = new std::vector<ThreadSlot>(); // lives for the process
    return *threads;
}

char* CopyText(const char* text) {
    if (!text) return nullptr;
    const size_t length = strlen(text);
    auto* copy = static_cast<char*>(MemMgr_AllocNoClear(length + 1));
    memcpy(copy, text, length + 1);
    return copy;
}

// Receives the transfer into the record.
class RecordSink : public platform::HttpTransferSink {
public:
    explicit RecordSink(HttpRequestContext* record) : record_(record) {}

    void OnResponse(int32_t status, const char* const* lines, size_t count, int64_t contentLength) override {
        record_->httpStatus = status;
        {
            std::lock_guard<Mutex> lock(DsMutex());
            for (size_t i = 0; i < count; ++i) {
                const char* colon = strstr(lines[i], ": ");
                if (!colon) continue; // the status line
                const std::string key(lines[i], colon);
                if (!HasKey(key.c_str())) DsMap_AddStringValue(record_->headersMap, key.c_str(), colon + 2);
            }
        }
        const int32_t length =
            contentLength >= 0 && contentLength < INT32_MAX ? static_cast<int32_t>(contentLength) : -1;
        __atomic_store_n(&record_->m_contentLength, length, __ATOMIC_RELAXED);
        if (length > record_->capacity) Grow(length);
        __atomic_store_n(&record_->m_status, static_cast<int32_t>(HTTP_STATUS_PROGRESS), __ATOMIC_RELEASE);
    }

    bool OnData(const void* bytes, size_t length) override {
        if (length > static_cast<size_t>(INT32_MAX - record_->received)) return false;
        const int32_t n = static_cast<int32_t>(length);
        if (record_->capacity - record_->received < n) {
            int64_t wanted = static_cast<int64_t>(record_->capacity) * 3 / 2;
            if (wanted < static_cast<int64_t>(record_->received) + n)
                wanted = static_cast<int64_t>(record_->received) + n;
            if (!Grow(static_cast<int32_t>(std::min<int64_t>(wanted, INT32_MAX - 1)))) return false;
        }
        memcpy(record_->data + record_->received, bytes, length);
        record_->received += n;
        record_->data[record_->received] = 0;
        __atomic_store_n(&record_->m_downloaded, record_->received, __ATOMIC_RELAXED);
        return true;
    }

private:
    bool HasKey(const char* key) {
        RValue value;
        RValue_InitUndefined(&value);
        const bool found = DsMap_FindValue(record_->headersMap, key, &value);
        RValue_Release(&value);
        return found;
    }
    bool Grow(int32_t capacity) {
        auto* data =
            static_cast<uint8_t*>(MemMgr_Realloc(record_->data, static_cast<uint64_t>(capacity) + 1));
        if (!data) return false;
        record_->data = data;
        record_->capacity = capacity;
        return true;
    }
    HttpRequestContext* record_;
};

int RequestThread(void* argument) {
    auto* record = static_cast<HttpRequestContext*>(argument);
    platform::HttpTransferRequest request;
    request.url = record->m_pURL;
    request.method = record->method ? record->method : "GET";
    request.headers = record->headers;
    request.body = record->body;
    request.bodyLength = record->body ? static_cast<size_t>(record->bodyLength) : 0;
    request.connectTimeoutMs = record->connectTimeout;
    request.noCookies = record->noCookies;
    RecordSink sink(record);
    char error[512];
    if (platform::Http_Transfer(request, sink, error, sizeof error)) {
        record->done = true;
        return 0;
    }
    record->error = CopyText(error);
    return -1;
}

// Makes the record of a request (status 1, on the list) and starts its thread -> its id.
int32_t Start(const char* url, const char* method, const char* headers, const void* body, int32_t bodyLength,
              HttpProcessRoutine process, HttpCleanupRoutine cleanup, void* userData, uint32_t timeout,
              bool noCookies) {
    auto* record = new HttpRequestContext();
    record->SetURL(url);
    record->method = CopyText(method);
    record->headers = CopyText(headers);
    if (body && bodyLength > 0) {
        record->body = static_cast<uint8_t*>(MemMgr_AllocNoClear(static_cast<uint64_t>(bodyLength)));
        memcpy(record->body, body, static_cast<size_t>(bodyLength));
        record->bodyLength = bodyLength;
    }
    record->connectTimeout = timeout;
    record->noCookies = noCookies;
    record->data = static_cast<uint8_t*>(MemMgr_Alloc(kInitialCapacity + 1));
    record->capacity = kInitialCapacity;
    record->m_contentLength = -1;
    record->headersMap = CreateDsMap(0);
    record->m_pProcess = process;
    record->m_pCleanup = cleanup;
    record->m_pUserData = userData;
    record->m_status = HTTP_STATUS_RUNNING;
    const int32_t id = AsyncRequests_Add(record);

    auto thread = std::make_unique<RunnerThread>();
    if (!Thread_Start(thread.get(), RequestThread, record, "HttpThread", 1)) {
        // No thread, no event: the record leaves the list.
        std::lock_guard<Mutex> lock(HttpMutex());
        for (HTTP_REQ_CONTEXT** link = &AsyncRequests_Head(); *link; link = &(*link)->m_pNext) {
            if (*link == record) {
                *link = record->m_pNext;
                break;
            }
        }
        delete record;
        return id;
    }
    Threads().push_back({std::move(thread), record, false});
    return id;
}

uint32_t g_ConnectTimeout = 60000;

} // namespace

HttpRequestContext::~HttpRequestContext() {
    MemMgr_Free(data);
    MemMgr_Free(error);
    MemMgr_Free(method);
    MemMgr_Free(headers);
    MemMgr_Free(body);
    if (headersMap >= 0) DestroyDsMap(headersMap);
}

uint32_t Http_ConnectTimeout() {
    return g_ConnectTimeout;
}

int32_t HttpGet(const char* url, HttpProcessRoutine process, HttpCleanupRoutine cleanup, void* userData,
                uint32_t connectTimeoutMs) {
    return Start(url, "GET", nullptr, nullptr, 0, process, cleanup, userData, connectTimeoutMs, false);
}

int32_t HttpPost(const char* url, const char* body, HttpProcessRoutine process, HttpCleanupRoutine cleanup,
                 void* userData, uint32_t connectTimeoutMs) {
    const int32_t length = body ? static_cast<int32_t>(strlen(body)) : 0;
    return Start(url, "POST", "Content-Type: application/x-www-form-urlencoded\r\n", body, length, process,
                 cleanup, userData, connectTimeoutMs, false);
}

int32_t HttpRequest(const char* url, const char* method, const char* headers, const void* body,
                    HttpProcessRoutine process, HttpCleanupRoutine cleanup, void* userData,
                    uint32_t connectTimeoutMs, int32_t bodyLength, bool noCookies) {
    if (body && bodyLength < 0) bodyLength = static_cast<int32_t>(strlen(static_cast<const char*>(body)));
    return Start(url, method ? method : "GET", headers, body, body ? bodyLength : 0, process, cleanup,
                 userData, connectTimeoutMs, noCookies);
}

void Http_ReapThreads() {
    auto& threads = Threads();
    for (size_t i = 0; i < threads.size();) {
        ThreadSlot& slot = threads[i];
        if (slot.thread->m_running) {
            ++i;
            continue;
        }
        slot.thread->Join(); // the thread's writes are visible from here on
        if (slot.detached) {
            // Never delivered: its clean-up still releases what the producer gave it.
            if (slot.record->m_pCleanup) slot.record->m_pCleanup(slot.record);
            delete slot.record;
        } else
            __atomic_store_n(&slot.record->m_status, static_cast<int32_t>(HTTP_STATUS_COMPLETE),
                             __ATOMIC_RELEASE);
        if (&slot != &threads.back()) slot = std::move(threads.back());
        threads.pop_back();
    }
}

bool Http_DetachRecord(HTTP_REQ_CONTEXT* record) {
    for (ThreadSlot& slot : Threads()) {
        if (slot.record == record) {
            slot.detached = true;
            return true;
        }
    }
    return false;
}

int32_t Http_RunningCount() {
    int32_t n = 0;
    for (const ThreadSlot& slot : Threads()) n += slot.thread->m_running != 0;
    return n;
}
