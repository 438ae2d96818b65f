// A one-thread HTTP server on 127.0.0.1 for the tests of the web requests: it answers each
// connection with one canned response and keeps the requests it received.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loopback_listener.h"

class LoopbackHttpServer {
public:
    // Answers `connections` connections with `response` (the whole response text), then stops.
    LoopbackHttpServer(std::string response, int connections) : response_(std::move(response)) {
        listener_ = ListenOnLoopback(8, port_);
        thread_ = std::thread([this, connections] {
            for (int i = 0; i < connections; ++i) Serve();
        });
    }
    ~LoopbackHttpServer() {
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        if (thread_.joinable()) thread_.join();
    }

    std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    void Serve() {
        const int connection = accept(listener_, nullptr, nullptr);
        if (connection < 0) return;
        std::string request;
        char buffer[4096];
        // The headers, then as many body bytes as Content-Length says.
        size_t end = std::string::npos;
        size_t wanted = 0;
        for (;;) {
            const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<size_t>(n));
            if (end == std::string::npos && (end = request.find("\r\n\r\n")) != std::string::npos) {
                const size_t at = request.find("Content-Length: ");
                wanted =
                    at != std::string::npos && at < end ? strtoul(request.c_str() + at + 16, nullptr, 10) : 0;
            }
            if (end != std::string::npos && request.size() >= end + 4 + wanted) break;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(request);
        }
        send(connection, response_.data(), response_.size(), MSG_NOSIGNAL);
        close(connection);
    }

    std::string response_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
};
