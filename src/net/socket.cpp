#include "net/socket.h"

#include "base/memory_manager.h"
#include "platform/socket/socket.h"

bool g_network_async_connect = false;

int Socket_Startup() {
    // POSIX sockets need no start-up.
    return 0;
}

brSocket::brSocket(uint32_t socketType, int32_t maxSize) : type(socketType), maxMessageSize(maxSize) {}

brSocket::~brSocket() {
    Close();
    MemMgr_Free(receiveBuffer);
}

void brSocket::SetReceiveBuffer(int32_t size) {
    MemMgr_Free(receiveBuffer);
    receiveBuffer = static_cast<uint8_t*>(MemMgr_Alloc(static_cast<uint64_t>(size)));
    receiveBufferSize = receiveBuffer ? size : 0;
    if (handle >= 0 && size > 0) platform::Socket_SetReceiveBufferSize(handle, size);
}

int brSocket::Create() {
    if (type != eSocketType_tcp) return -1;
    if (handle < 0) handle = platform::Socket_OpenTcp();
    if (handle < 0) return -1;
    platform::Socket_SetNoDelay(handle, true);
    if (receiveBufferSize > 0) platform::Socket_SetReceiveBufferSize(handle, receiveBufferSize);
    return 0;
}

int brSocket::Connect(const char* host, int32_t port) {
    if (handle < 0 && Create() != 0) return -1;
    if (platform::Socket_Connect(handle, host, port, g_network_async_connect) != 0) {
        Close();
        return -1;
    }
    connectPending = g_network_async_connect;
    return 0;
}

int brSocket::BytesAvailable() {
    return handle < 0 ? 0 : platform::Socket_BytesWaiting(handle);
}

int brSocket::Read(void* buffer, int size) {
    return handle < 0 ? -1 : platform::Socket_Read(handle, buffer, size);
}

int brSocket::Write(const void* bytes, int size) {
    return handle < 0 ? -1 : platform::Socket_Write(handle, bytes, size);
}

void brSocket::Close() {
    platform::Socket_Close(handle);
    handle = -1;
}
