// The runner's socket object, as the live-wallpaper companion connection uses it.
//
// LEAST(net): a TCP socket over platform/socket (IPv4 only) with the operations that connection
// needs: a receive buffer, creation, a connect that starts without waiting while
// g_network_async_connect is set, the bytes waiting, reads, writes and closing. The socket table,
// the framed protocol, servers, datagrams and WebSockets come with networking.
#pragma once

#include <cstdint>

enum SocketType : uint32_t { eSocketType_tcp = 0 };

// Connects start without waiting for the peer while set (the poll finishes them).
extern bool g_network_async_connect;

// Starts the socket library once per process; always 0.
int Socket_Startup();

class brSocket {
public:
    brSocket(uint32_t type, int32_t maxMessageSize);
    ~brSocket();
    brSocket(const brSocket&) = delete;
    brSocket& operator=(const brSocket&) = delete;

    void SetReceiveBuffer(int32_t size);
    // The operating-system socket, with no delay on sends -> 0, or -1.
    int Create();
    // host:port; 0 when connected or, with g_network_async_connect, when the connect was started;
    // negative on failure (the handle is then closed).
    int Connect(const char* host, int32_t port);
    int BytesAvailable();
    // -> bytes read, 0 when the peer closed, negative when nothing more is waiting.
    int Read(void* buffer, int size);
    // -> bytes written, negative on failure.
    int Write(const void* bytes, int size);
    void Close();

    int handle = -1;
    uint32_t type;
    int32_t maxMessageSize;
    uint8_t* receiveBuffer = nullptr;
    int32_t receiveBufferSize = 0;
    bool connectPending = false;
};
