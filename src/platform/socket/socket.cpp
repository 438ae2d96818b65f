#include "platform/socket/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

int Socket_OpenTcp() {
    return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

bool Socket_SetReceiveBufferSize(int socket, int bytes) {
    return setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) == 0;
}

bool Socket_SetNoDelay(int socket, bool on) {
    const int value = on ? 1 : 0;
    return setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value) == 0;
}

int Socket_Connect(int socket, const char* host, int port, bool noWait) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    char service[16];
    snprintf(service, sizeof service, "%d", port);
    const int resolved = getaddrinfo(host, service, &hints, &found);
    if (resolved != 0 || !found) {
        errno = resolved == EAI_SYSTEM ? errno : EHOSTUNREACH;
        return -1;
    }
    if (noWait) fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) | O_NONBLOCK);
    const int result = connect(socket, found->ai_addr, found->ai_addrlen);
    const int error = errno;
    freeaddrinfo(found);
    if (result == 0 || (noWait && error == EINPROGRESS)) return 0;
    errno = error;
    return -1;
}

int Socket_BytesWaiting(int socket) {
    int count = 0;
    return ioctl(socket, FIONREAD, &count) == 0 && count > 0 ? count : 0;
}

int Socket_Read(int socket, void* buffer, int size) {
    const ssize_t n = recv(socket, buffer, static_cast<size_t>(size), 0);
    return n < 0 ? -1 : static_cast<int>(n);
}

int Socket_Write(int socket, const void* data, int length) {
    // A framed message must not be cut: a full send buffer is waited for (a second at most).
    const auto* bytes = static_cast<const char*>(data);
    int written = 0;
    while (written < length) {
        const ssize_t n = send(socket, bytes + written, static_cast<size_t>(length - written), MSG_NOSIGNAL);
        if (n > 0) {
            written += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && written > 0) {
            pollfd entry{socket, POLLOUT, 0};
            if (poll(&entry, 1, 1000) == 1) continue;
        }
        return -1;
    }
    return written;
}

void Socket_Close(int socket) {
    if (socket >= 0) close(socket);
}

} // namespace platform
