// HTTP requests: each runs on a runner thread of its own, and its record on the asynchronous list
// (async_requests.h) carries the result to the game: the thread fills the record, and once the
// thread has ended Http_ReapThreads marks it complete, so the next delivery runs its completion
// routine.
//
// LEAST(io): the three request kinds for the runner's own callers (the extension interface);
// no limit of 8 threads (so no request waits: statuses 8 to 10 are never used), no http_*
// built-ins and their completion routines, no "HttpError:%s" line. The transport is
// platform/http (libcurl).
#pragma once

#include <cstdint>

#include "io/async_requests.h"

// The record of an HTTP request. The thread writes the transfer fields; the main thread reads them
// only after the record is complete (status 7), except the progress fields of the base record.
struct HttpRequestContext : HTTP_REQ_CONTEXT {
    HttpRequestContext() = default;
    ~HttpRequestContext() override;

    uint8_t* data = nullptr; // the response body (memory manager), zero after the received bytes
    int32_t capacity = 0;    // bytes allocated for data, less the terminator
    int32_t received = 0;
    int32_t httpStatus = 200; // 200 until a response arrives; 0 when it had no status
    bool done = false;        // the body was read to its end
    int32_t headersMap = -1;  // a ds_map of the response headers (the first header of a name wins)
    char* error = nullptr;    // the transfer's failure, or null

    // The request.
    char* method = nullptr;
    char* headers = nullptr;
    uint8_t* body = nullptr;
    int32_t bodyLength = 0;
    uint32_t connectTimeout = 0; // milliseconds
    bool noCookies = false;
};

// The connect timeout of new requests, in milliseconds (60000 at start).
uint32_t Http_ConnectTimeout();

// Start a request and return its id; the routines and user data go to the record. The body text
// of a POST counts to its terminator; a general request's body length below 0 means the same.
int32_t HttpGet(const char* url, HttpProcessRoutine process, HttpCleanupRoutine cleanup, void* userData,
                uint32_t connectTimeoutMs);
int32_t HttpPost(const char* url, const char* body, HttpProcessRoutine process, HttpCleanupRoutine cleanup,
                 void* userData, uint32_t connectTimeoutMs);
int32_t HttpRequest(const char* url, const char* method, const char* headers, const void* body,
                    HttpProcessRoutine process, HttpCleanupRoutine cleanup, void* userData,
                    uint32_t connectTimeoutMs, int32_t bodyLength, bool noCookies);

// Main thread: whether a request thread still uses the record; if so the thread table takes the
// record over and, when the thread ends, runs its clean-up and deletes it without delivering it
// (the list is being emptied).
bool Http_DetachRecord(HTTP_REQ_CONTEXT* record);
// Request threads still running.
int32_t Http_RunningCount();
