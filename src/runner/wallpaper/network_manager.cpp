#include "runner/wallpaper/network_manager.h"

#include <cerrno>
#include <cstring>

#include "base/console.h"
#include "base/timing.h"
#include "net/socket.h"
#include "runner/wallpaper/wallpaper_config.h"
#include "runtime/error_report.h"
#include "runtime/json_value.h"
#include "runtime/object_base.h"
#include "runtime/string_record.h"

NetworkManager* g_pNetworkManager = nullptr;

namespace {

// {"type": "ping"}: 16 bytes of text after its length.
constexpr char kPing[] = "{\"type\": \"ping\"}";
static_assert(sizeof kPing - 1 == 16);

bool g_SocketsStarted = false;

uint32_t ReadLength(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

const char* TextOf(const RValue* value) {
    return value && (value->kind & KIND_MASK) == VALUE_STRING && value->pString && value->pString->text
               ? value->pString->text
               : nullptr;
}

// A value that was given: neither unset nor undefined.
bool Given(const RValue* value) {
    if (!value) return false;
    const uint32_t kind = value->kind & KIND_MASK;
    return kind != VALUE_UNSET && kind != VALUE_UNDEFINED;
}

} // namespace

NetworkManager::NetworkManager(const char* host, int32_t port)
    : host_(host ? host : kNetworkManagerHost), port_(port), chunk_(kNetworkManagerBufferSize) {}

NetworkManager::~NetworkManager() {
    Disconnect();
}

void NetworkManager::Connect() {
    if (socket_) return;
    if (!g_SocketsStarted) {
        Socket_Startup();
        g_SocketsStarted = true;
    }
    socket_ = new brSocket(eSocketType_tcp, static_cast<int32_t>(kNetworkManagerMaxMessage));
    socket_->SetReceiveBuffer(kNetworkManagerBufferSize);
    g_pDebugConsole->Output("Connecting to %s:%i...\n", host_.c_str(), port_);
    const bool saved = g_network_async_connect;
    g_network_async_connect = true; // the companion may not be listening yet
    const int result = socket_->Connect(host_.c_str(), port_);
    g_network_async_connect = saved;
    if (result < 0) {
        g_pDebugConsole->Output("Error connecting socket to %s:%i. Error code: %i, errno: %i!\n",
                                host_.c_str(), port_, result, errno);
        Disconnect();
    }
}

void NetworkManager::Disconnect() {
    delete socket_;
    socket_ = nullptr;
    pending_.clear();
}

int NetworkManager::Send(const char* text, int length) {
    if (!socket_) return -1;
    std::vector<uint8_t> frame(4 + static_cast<size_t>(length));
    const uint32_t count = static_cast<uint32_t>(length);
    for (int i = 0; i < 4; ++i) frame[static_cast<size_t>(i)] = static_cast<uint8_t>(count >> (8 * i));
    if (length > 0) memcpy(frame.data() + 4, text, static_cast<size_t>(length));
    const int result = socket_->Write(frame.data(), static_cast<int>(frame.size()));
    if (result < 0) g_pDebugConsole->Output("Error sending packet. Error code: %i!\n", result);
    return result;
}

void NetworkManager::Process() {
    const int64_t now = Timing_Time();
    if (now - lastPingTime >= pingInterval) {
        lastPingTime = now;
        if (!socket_) Connect();
        if (!socket_) return;
        if (Send(kPing, static_cast<int>(sizeof kPing - 1)) < 0) {
            Disconnect();
            return;
        }
    }
    if (!socket_ || socket_->BytesAvailable() <= 0) return;
    for (;;) {
        const int n = socket_->Read(chunk_.data(), static_cast<int>(chunk_.size()));
        if (n <= 0) break;
        g_pDebugConsole->Output("NetworkManager::Process, read %i bytes.\n", n);
        pending_.insert(pending_.end(), chunk_.begin(), chunk_.begin() + n);
        // Every whole message; the bytes of an incomplete one stay for a later step. Handled
        // messages leave the buffer however the handling ends (a handler may raise).
        struct Consumed {
            std::vector<uint8_t>& bytes;
            size_t count = 0;
            ~Consumed() { bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count)); }
        } consumed{pending_};
        while (pending_.size() - consumed.count >= 4) {
            const uint8_t* head = pending_.data() + consumed.count;
            const uint32_t length = ReadLength(head);
            if (length > kNetworkManagerMaxMessage) {
                g_pDebugConsole->Output(
                    "NetworkManager::Process, a message of %u bytes is too large: closing the "
                    "connection.\n",
                    length);
                consumed.count = 0;
                Disconnect();
                return;
            }
            if (pending_.size() - consumed.count - 4 < length) break;
            const std::string text(reinterpret_cast<const char*>(head + 4), length);
            consumed.count += 4 + static_cast<size_t>(length);
            g_pDebugConsole->Output("NetworkManager::Process, processing message of %i bytes: %s.\n",
                                    static_cast<int>(length), text.c_str());
            HandleMessage(text.c_str());
        }
    }
}

void NetworkManager::HandleMessage(const char* text) {
    RValue message;
    RValue_InitUndefined(&message);
    if (!JsonParseToRValue(&message, text)) {
        ReportRuntimeError("JSON parse error of packet.");
        return;
    }
    if ((message.kind & KIND_MASK) != VALUE_OBJECT || !message.pObj) {
        RValue_Release(&message);
        ReportRuntimeError("Unsupported structure of packet.");
        return;
    }
    BRObjectBase* object = message.pObj;
    const char* type = TextOf(BRObjectBase_FindVarByName(object, "type"));
    const RValue* value = BRObjectBase_FindVarByName(object, "value");
    if (!type) return;
    if (strcmp(type, "connected") == 0) {
        if (Given(value)) Wallpaper_ApplyConfigUpdate(value);
        Wallpaper_SendSettings();
    } else if (strcmp(type, "config_update") == 0) {
        Wallpaper_ApplyConfigUpdate(value);
    } else if (strcmp(type, "config_reset") == 0) {
        Wallpaper_ResetConfig();
    } else if (strcmp(type, "subscription_data") == 0) {
        Wallpaper_ReplaceSubscriptionData(value);
    }
}

void NetworkManager_Create(const char* host, int32_t port) {
    if (g_pNetworkManager) return;
    g_pNetworkManager = new NetworkManager(host, port);
    g_pNetworkManager->Connect();
}

void NetworkManager_Destroy() {
    delete g_pNetworkManager;
    g_pNetworkManager = nullptr;
}

void NetworkManager_SendText(const char* text) {
    if (g_pNetworkManager && text) g_pNetworkManager->Send(text, static_cast<int>(strlen(text)));
}
