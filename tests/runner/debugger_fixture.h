// What the remote debugger's tests share: the debugger's side of the packet format (requests
// built field by field, replies read back field by field), a socket that captures the replies and
// a server whose service runs what the test scripts.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runner/debugger/debug_link.h"
#include "runner/debugger/debug_packets.h"
#include "runner/debugger/debug_server.h"
#include "runtime/value.h"

namespace debugger_test {

// A request packet: {0xBE11C0DE, 44, 0, command} and the payload.
class Packet {
public:
    explicit Packet(int32_t command) { U32(0xBE11C0DEu).U32(44).U32(0).U32(static_cast<uint32_t>(command)); }
    Packet& U32(uint32_t v) { return Put(v); }
    Packet& S32(int32_t v) { return Put(v); }
    Packet& U64(uint64_t v) { return Put(v); }
    Packet& F64(double v) { return Put(v); }
    Packet& Bytes(const std::vector<uint8_t>& bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Packet& String(const std::string& text) {
        U32(static_cast<uint32_t>(text.size() + 1));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        bytes_.push_back(0);
        return *this;
    }
    // The packet cut to its first n bytes.
    std::vector<uint8_t> Cut(size_t n) const {
        return {bytes_.begin(), bytes_.begin() + std::min(n, bytes_.size())};
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    size_t size() const { return bytes_.size(); }

private:
    template <typename T>
    Packet& Put(T v) {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        bytes_.insert(bytes_.end(), p, p + sizeof v);
        return *this;
    }
    std::vector<uint8_t> bytes_;
};

// A reply read field by field; a read past the end fails the test and reads zero.
class Reader {
public:
    explicit Reader(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint32_t U32() { return Get<uint32_t>(); }
    int32_t S32() { return Get<int32_t>(); }
    uint16_t U16() { return Get<uint16_t>(); }
    uint64_t U64() { return Get<uint64_t>(); }
    float F32() { return Get<float>(); }
    double F64() { return Get<double>(); }
    std::string String() {
        const uint32_t length = U32();
        if (length == 0 || at_ + length > bytes_.size()) {
            ADD_FAILURE() << "string of " << length << " bytes at " << at_ << " of " << bytes_.size();
            return {};
        }
        EXPECT_EQ(bytes_[at_ + length - 1], 0) << "string without its zero";
        std::string text(reinterpret_cast<const char*>(&bytes_[at_]), length - 1);
        at_ += length;
        return text;
    }
    std::vector<uint8_t> Bytes(size_t n) {
        if (at_ + n > bytes_.size()) {
            ADD_FAILURE() << "reading " << n << " bytes past the end";
            at_ = bytes_.size();
            return {};
        }
        std::vector<uint8_t> out(bytes_.begin() + at_, bytes_.begin() + at_ + n);
        at_ += n;
        return out;
    }
    // A value of the debugger's encoding, as a short text: "kind:data".
    std::string Value() {
        const uint32_t kind = U32();
        std::string text = std::to_string(kind & 0xFFFFFF) + ":";
        switch (kind & 0x0FFFFFFF) {
        case 0:
        case 13: {
            char number[64];
            snprintf(number, sizeof number, "%g", F64());
            return text + number;
        }
        case 1:
            return text + String();
        case 2:
        case 3:
        case 10:
        case 15:
            return text + std::to_string(U64());
        case 6: {
            const uint64_t address = U64();
            return text + std::to_string(address) + "/" + std::to_string(S32());
        }
        case 7:
            return text + std::to_string(S32());
        default:
            return text;
        }
    }
    size_t Position() const { return at_; }
    size_t Left() const { return bytes_.size() - at_; }
    void Skip(size_t n) { at_ = std::min(at_ + n, bytes_.size()); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    template <typename T>
    T Get() {
        T v{};
        if (at_ + sizeof v > bytes_.size()) {
            ADD_FAILURE() << "reading " << sizeof v << " bytes at " << at_ << " of " << bytes_.size();
            at_ = bytes_.size();
            return v;
        }
        memcpy(&v, &bytes_[at_], sizeof v);
        at_ += sizeof v;
        return v;
    }
    std::vector<uint8_t> bytes_;
    size_t at_ = 0;
};

// The replies sent to one socket.
class CaptureSocket : public DebugSocket {
public:
    void Send(const uint8_t* data, uint32_t length) override { replies.emplace_back(data, data + length); }
    std::vector<std::vector<uint8_t>> replies;
};

// A server whose service runs the test's script; datagrams are recorded.
class ScriptedServer : public DebugServer {
public:
    explicit ScriptedServer(std::function<void()> service = {}) : service_(std::move(service)) {}
    void Service() override {
        ++services;
        if (service_) service_();
    }
    int32_t SendDatagram(int32_t socket, const char* host, int32_t port, const void* data,
                         int32_t length) override {
        datagrams.push_back(std::to_string(socket) + " " + host + ":" + std::to_string(port) + " " +
                            std::string(static_cast<const char*>(data), static_cast<size_t>(length)));
        return length;
    }
    bool SocketInUse(int32_t socket) override { return socket == openSocket; }
    void CloseSocket(int32_t socket) override { closed.push_back(socket); }
    void SetService(std::function<void()> service) { service_ = std::move(service); }

    std::atomic<int> services{0}; // the thread test reads it while the thread counts
    std::vector<std::string> datagrams;
    std::vector<int32_t> closed;
    int32_t openSocket = -1;

private:
    std::function<void()> service_;
};

// Sends a packet -> the replies.
inline std::vector<std::vector<uint8_t>> Send(const std::vector<uint8_t>& packet) {
    CaptureSocket socket;
    ProcessDebugPacket(&socket, packet.data(), static_cast<uint32_t>(packet.size()));
    return socket.replies;
}
inline std::vector<std::vector<uint8_t>> Send(const Packet& packet) {
    return Send(packet.bytes());
}

// The one reply a packet gets, checked for its header {magic, length, command}; the reader stands
// after the header.
inline Reader ReplyTo(const Packet& packet, int32_t command) {
    std::vector<std::vector<uint8_t>> replies = Send(packet);
    if (replies.size() != 1) {
        ADD_FAILURE() << "command " << command << " got " << replies.size() << " replies";
        return Reader({});
    }
    Reader r(replies[0]);
    EXPECT_EQ(r.U32(), 0xBE11C0DEu);
    EXPECT_EQ(r.U32(), replies[0].size());
    EXPECT_EQ(r.S32(), command);
    return r;
}

// A compiled expression of the debugger's layout without fix-ups.
inline std::vector<uint8_t> Expression(const std::vector<uint8_t>& code) {
    Packet p(0);
    p.U32(static_cast<uint32_t>(code.size())).Bytes(code).U32(0).U32(0).U32(0).U32(0);
    return {p.bytes().begin() + 16, p.bytes().end()};
}

} // namespace debugger_test
