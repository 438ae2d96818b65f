#include "platform/http/http_transfer.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    CURL* curl;
    HttpTransferSink* sink;
    std::vector<std::string> headers; // of the response being read; a new status line starts over
    bool responseSent = false;

    void SendResponse() {
        if (responseSent) return;
        responseSent = true;
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_off_t length = -1;
        if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) length = -1;
        std::vector<const char*> lines;
        lines.reserve(headers.size());
        for (const std::string& line : headers) lines.push_back(line.c_str());
        sink->OnResponse(static_cast<int32_t>(status), lines.data(), lines.size(), length);
    }
};

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t length = size * count;
    std::string line(data, length);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.compare(0, 5, "HTTP/") == 0) transfer->headers.clear(); // a redirect's next response
    if (!line.empty()) transfer->headers.push_back(std::move(line));
    return length;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t length = size * count;
    transfer->SendResponse();
    return transfer->sink->OnData(data, length) ? length : 0;
}

} // namespace

bool Http_Transfer(const HttpTransferRequest& request, HttpTransferSink& sink, char* error,
                   size_t errorSize) {
    GlobalInit();
    if (errorSize > 0) error[0] = '\0';
    CURL* curl = curl_easy_init();
    if (!curl) {
        snprintf(error, errorSize, "curl_easy_init failed");
        return false;
    }
    Transfer transfer{curl, &sink, {}};
    char curlError[CURL_ERROR_SIZE] = "";
    curl_slist* headerList = nullptr;
    if (request.headers) {
        // One entry per line of the header text.
        const char* p = request.headers;
        while (*p) {
            const char* end = p + strcspn(p, "\r\n");
            if (end > p) headerList = curl_slist_append(headerList, std::string(p, end).c_str());
            p = end + strspn(end, "\r\n");
        }
    }
    const bool isGet = strcmp(request.method, "GET") == 0;
    curl_easy_setopt(curl, CURLOPT_URL, request.url ? request.url : "");
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 20L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L); // many transfers run on threads at once
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Torvex HTTP");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    if (headerList) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);
    if (!isGet || request.body) {
        if (strcmp(request.method, "POST") == 0 || request.body) {
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.bodyLength));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body ? request.body : "");
        }
        if (strcmp(request.method, "POST") != 0)
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method);
    }
    const CURLcode code = curl_easy_perform(curl);
    const bool ok = code == CURLE_OK;
    if (ok)
        transfer.SendResponse(); // a response without body bytes
    else
        snprintf(error, errorSize, "%s", curlError[0] ? curlError : curl_easy_strerror(code));
    curl_slist_free_all(headerList);
    curl_easy_cleanup(curl);
    return ok;
}

} // namespace platform
