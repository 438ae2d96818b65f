// TCP sockets on POSIX: the few operations the runner's socket object is built on. Descriptors
// are plain ints (-1: none); failures leave the errno value for the caller to report. Every
// socket is non-blocking once connected with noWait, and writes never raise SIGPIPE.
#pragma once

#include <cstdint>

namespace platform {

// A new IPv4 stream socket -> its descriptor, or -1.
int Socket_OpenTcp();
bool Socket_SetReceiveBufferSize(int socket, int bytes);
bool Socket_SetNoDelay(int socket, bool on);
// Connects to host:port (IPv4). With noWait the socket becomes non-blocking and the connection is
// only started: 0 means started or done. -1 when the host cannot be resolved or connecting fails.
int Socket_Connect(int socket, const char* host, int port, bool noWait);
// Bytes that can be read now; 0 when none (or the socket failed).
int Socket_BytesWaiting(int socket);
// -> bytes read; 0 when the peer closed; -1 when nothing is waiting or the socket failed.
int Socket_Read(int socket, void* buffer, int size);
// -> bytes written; -1 on failure (including a connection still being made).
int Socket_Write(int socket, const void* data, int length);
void Socket_Close(int socket);

} // namespace platform
