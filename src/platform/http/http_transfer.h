// One HTTP transfer, the stand-in for the WinINet calls of a request thread, on libcurl.
//
// The transfer runs to its end on the calling thread. Only http and https addresses are followed
// (also across redirects, which are followed as WinINet follows them); the response's headers
// reach the sink once, those of the final response, before its first body bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct HttpTransferRequest {
    const char* url = nullptr;
    const char* method = "GET";    // any verb; "GET" and "POST" as themselves
    const char* headers = nullptr; // "Name: value\r\n" lines, or null
    const void* body = nullptr;    // request body, or null
    size_t bodyLength = 0;         //
    uint32_t connectTimeoutMs = 60000;
    bool noCookies = false; // send no stored cookies (the transfer keeps none of its own)
};

class HttpTransferSink {
public:
    virtual ~HttpTransferSink() = default;
    // The response's status code, its header lines (without line ends) and its announced body
    // length (-1 when not announced), once, before the first body bytes.
    virtual void OnResponse(int32_t status, const char* const* headerLines, size_t headerCount,
                            int64_t contentLength) = 0;
    // Body bytes as they arrive -> false ends the transfer as failed.
    virtual bool OnData(const void* bytes, size_t length) = 0;
};

// -> true when the response was read to its end; false with the reason in `error` (as much of it
// as fits, terminated).
bool Http_Transfer(const HttpTransferRequest& request, HttpTransferSink& sink, char* error, size_t errorSize);

} // namespace platform
