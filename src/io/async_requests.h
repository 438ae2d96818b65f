// The asynchronous request list: every background result (an HTTP request, a file or buffer job,
// a posted event...) is a record on one singly linked list guarded by "HttpMutex". Producers on
// any thread append records; once per step the main thread's asynchronous delivery walks the list
// and hands each finished record's result map to the game objects through async_load.
//
// LEAST(io) until the web requests land: the record, the list, its lock, the request id counter,
// PostAsyncEvent and PostAsyncEventWithBuffer. HTTP requests (http_request.h) run on threads of
// their own and finish their records through Http_ReapThreads.
#pragma once

#include <cstdint>

#include "platform/sync.h"

// Record status values.
enum HttpRequestStatus : int32_t {
    HTTP_STATUS_RUNNING = 1,
    HTTP_STATUS_PROGRESS = 3, // delivered as HTTP progress; stays queued
    HTTP_STATUS_COMPLETE = 7, // delivered once, then unlinked and deleted
    HTTP_STATUS_WAITING = 8,  // 8 to 10: waiting for an HTTP thread
};

struct HTTP_REQ_CONTEXT;
using HttpProgressRoutine = void (*)(HTTP_REQ_CONTEXT* record);
// Builds the result map into *asyncLoad (a ds_map index, -1 for none) -> the Other event number
// to perform (below 60: none).
using HttpProcessRoutine = int32_t (*)(HTTP_REQ_CONTEXT* record, void* userData, int32_t* asyncLoad);
using HttpCleanupRoutine = void (*)(HTTP_REQ_CONTEXT* record);

// One record of the list. Deleted through its virtual destructor by the delivery, which owns a
// record once it is on the list.
struct HTTP_REQ_CONTEXT {
    HTTP_REQ_CONTEXT() = default;
    virtual ~HTTP_REQ_CONTEXT();
    HTTP_REQ_CONTEXT(const HTTP_REQ_CONTEXT&) = delete;
    HTTP_REQ_CONTEXT& operator=(const HTTP_REQ_CONTEXT&) = delete;

    HTTP_REQ_CONTEXT* m_pNext = nullptr;
    bool m_active = true;
    // Written by a request's thread while it runs (the status with a release store, the two
    // counts relaxed): read them with atomic loads.
    int32_t m_status = HTTP_STATUS_RUNNING;
    int32_t m_id = 0;
    char* m_pURL = nullptr; // owned copy (memory manager), may be null
    int32_t m_downloaded = 0;
    int32_t m_contentLength = 0;
    void* m_pUserData = nullptr;
    HttpProgressRoutine m_pProgress = nullptr;
    HttpProcessRoutine m_pProcess = nullptr;
    HttpCleanupRoutine m_pCleanup = nullptr;

    void SetURL(const char* url);
};

// "HttpMutex": created on first use, re-entrant, lives for the process.
Mutex& HttpMutex();
// The head of the list (read and changed only under HttpMutex).
HTTP_REQ_CONTEXT*& AsyncRequests_Head();
// Start-up and end of a run: an empty list. Records left from a previous game are deleted, except
// those a request thread still uses, which are deleted when their thread ends.
void AsyncRequests_Init();
// Appends a record at the tail under HttpMutex and gives it the next request id when it has none
// (0) -> the record's id. The list owns the record from then on. Any thread.
int32_t AsyncRequests_Add(HTTP_REQ_CONTEXT* record);
// Records on the list now.
int32_t AsyncRequests_Count();
// The request id counter: every record takes its id from it (0 at start; a record's id is the
// counter after its increment). Extensions read it through their interface table.
int32_t* AsyncRequests_IdCounter();
// Closes ended HTTP threads and marks their records complete (http_request.cpp).
void Http_ReapThreads();

// Queues a finished result: in the asynchronous delivery of the next step async_load becomes the
// map and Other event n runs on every instance that has it; the map is destroyed afterwards (also
// when no instance has the event). Any thread.
void PostAsyncEvent(int32_t mapIndex, int32_t eventNumber);
// The same with a buffer of the buffer table, deleted once the event has run.
void PostAsyncEventWithBuffer(int32_t mapIndex, int32_t bufferIndex, int32_t eventNumber);

// async_load: the ds_map index handed to the asynchronous event being run; -1 outside a delivery.
extern int32_t g_AsyncLoad;
