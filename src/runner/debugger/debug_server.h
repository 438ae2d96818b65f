// The network side of the remote debugger link: the server whose sockets are debugger sockets.
//
// LEAST(net): the networking subsystem's server implements DebugServer when it lands; until then
// this program never makes one (nothing calls Debug_SetServer), so the link stays unconnected.
// Tests stand one in on loopback.
//
// A server's duties: after its greeting a socket logs in with a 12-byte record {DEBUG_LOGIN_WORD0,
// DEBUG_LOGIN_WORD1, 16} and is answered with {DEBUG_LOGIN_REPLY_WORD0, DEBUG_LOGIN_REPLY_WORD1, 12}
// (Debug_SocketLoggedIn follows); a wrong record prints "ERROR: login failed\n" and closes the
// socket; every later message that starts with 0xBE11C0DE and 44 goes to ProcessDebugPacket with a
// socket whose Send writes the reply; a closing debugger socket calls Debug_SocketClosed.
#pragma once

#include <cstdint>

// The fixed words of the log-in records (the debugger uses the same).
constexpr uint32_t DEBUG_LOGIN_WORD0 = 0x42524C44u;       // "DLRB" read little-endian
constexpr uint32_t DEBUG_LOGIN_WORD1 = 0x00010001u;       // protocol 1.1
constexpr uint32_t DEBUG_LOGIN_REPLY_WORD0 = 0x4B4F4C44u; // "DLOK"
constexpr uint32_t DEBUG_LOGIN_REPLY_WORD1 = 0x00010001u;
constexpr uint32_t DEBUG_LOGIN_LENGTH = 12;

// Where a reply goes: the socket the packet came from.
class DebugSocket {
public:
    virtual ~DebugSocket() = default;
    virtual void Send(const uint8_t* data, uint32_t length) = 0;
};

class DebugServer {
public:
    virtual ~DebugServer() = default;
    // Services the sockets once: accepts, log-ins, closes and every waiting debugger packet.
    virtual void Service() = 0;
    // Sends a datagram from a socket of the socket table -> the bytes sent, negative on failure.
    virtual int32_t SendDatagram(int32_t socket, const char* host, int32_t port, const void* data,
                                 int32_t length) = 0;
    // Whether the index names an open socket of the socket table; closing one.
    virtual bool SocketInUse(int32_t socket) = 0;
    virtual void CloseSocket(int32_t socket) = 0;
};

// The link's server (owned once set; null: none). Setting another deletes the previous one.
void Debug_SetServer(DebugServer* server);
DebugServer* Debug_Server();

// Whether a 12-byte log-in record is the debugger's; the reply record.
bool Debug_IsLoginRecord(const uint8_t* record, uint32_t length);
void Debug_LoginReply(uint8_t reply[DEBUG_LOGIN_LENGTH]);
// What a server does when a debugger socket has logged in (the ping stops, connected) and when one
// closes (the breakpoint table emptied, the pause ended, disconnected).
void Debug_SocketLoggedIn();
void Debug_SocketClosed();
