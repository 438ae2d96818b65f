// The live-wallpaper companion connection: one TCP connection to the companion process on the
// loopback host, port 38183, carrying messages framed as a 32-bit little-endian byte count and
// that many bytes of UTF-8 JSON (an object with "type" and, for most types, "value").
//
// States: disconnected (no socket) -> connecting (socket made, connect started without waiting)
// -> connected. Every 10 seconds (the first time 10 seconds after the runner's clock started) the
// manager sends the 20-byte ping, connecting first when it has no socket; a failed ping drops the
// socket, so reconnection is tried at the next ping time. Received bytes are kept until their
// message is whole, across steps; a message announced longer than 16 MiB drops the connection.
//
// Messages from the companion: "connected" (optional configuration value, applied when present;
// then the definition, "config" and subscriptions messages are sent), "config_update",
// "config_reset" and "subscription_data" (wallpaper_config.h); others are ignored. A message that is
// not JSON reports "JSON parse error of packet.", one that is not an object "Unsupported structure
// of packet." (runtime error reporter). Connection and send failures only print on the debug
// console. Main thread only: the step polls it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class brSocket;

inline constexpr int32_t kNetworkManagerPort = 38183;
inline constexpr const char* kNetworkManagerHost = "localhost";
inline constexpr int32_t kNetworkManagerBufferSize = 65536;
inline constexpr int64_t kNetworkManagerPingInterval = 10000000; // microseconds
inline constexpr uint32_t kNetworkManagerMaxMessage = 16u << 20;

class NetworkManager {
public:
    NetworkManager(const char* host, int32_t port);
    ~NetworkManager();
    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;

    // Makes the socket and starts connecting when there is none: "Connecting to %s:%i...\n", or
    // "Error connecting socket to %s:%i. Error code: %i, errno: %i!\n" and no socket.
    void Connect();
    // The end of every step in the wallpaper mode: the ping when it is due, then the bytes waiting
    // ("NetworkManager::Process, read %i bytes.\n" per read) and every whole message in them
    // ("NetworkManager::Process, processing message of %i bytes: %s.\n").
    void Process();
    // Sends one framed message -> the send result; -1 without a socket; a negative result prints
    // "Error sending packet. Error code: %i!\n" (the socket stays).
    int Send(const char* text, int length);
    // Drops the socket (the bytes of a partial message go with it).
    void Disconnect();

    bool Connected() const { return socket_ != nullptr; }
    size_t PendingBytes() const { return pending_.size(); }

    int64_t lastPingTime = 0;
    int64_t pingInterval = kNetworkManagerPingInterval;

private:
    void HandleMessage(const char* text);

    brSocket* socket_ = nullptr;
    std::string host_;
    int32_t port_;
    std::vector<uint8_t> chunk_;
    std::vector<uint8_t> pending_;
};

// The one manager of the run: created by the start-up stage "Wallpaper Network" (-wallpaper), which
// connects at once. Null otherwise.
extern NetworkManager* g_pNetworkManager;
void NetworkManager_Create(const char* host = kNetworkManagerHost, int32_t port = kNetworkManagerPort);
void NetworkManager_Destroy();
// Sends a text through the manager, when there is one.
void NetworkManager_SendText(const char* text);
