// The live-wallpaper mode in a running game: configuration definitions and their errors, the
// variables, and the companion connection against a test companion on loopback (framing, pings,
// updates, resets, subscriptions, the desktop mouse hook).
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "game_fixture.h"
#include "loopback_listener.h"
#include "platform/window/desktop_mouse.h"
#include "runner/options.h"
#include "runner/wallpaper/network_manager.h"
#include "runner/wallpaper/wallpaper_config.h"
#include "runner/window/mouse_hook.h"
#include "runtime/builtin_variables.h"
#include "runtime/functions/function_registry.h"
#include "runtime/json_value.h"
#include "runtime/script_exception.h"
#include "runtime/string_record.h"
#include "runtime/txl/txl.h"
#include "world/event/event.h"

namespace {

using Lines = std::vector<std::string>;

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

TXL_VAR(id);

TXL_EVENT(listener, Config) {
    TXL_ENTER_EVENT(listener, Config);
    Log().push_back("config " + std::to_string(static_cast<int>(c.Self(v_id).Get().Real())));
}
TXL_EVENT(listener, Subscription) {
    TXL_ENTER_EVENT(listener, Subscription);
    Log().push_back("subscription " + std::to_string(static_cast<int>(c.Self(v_id).Get().Real())));
}

#define WALLPAPER_TEST_FUNCTIONS(X) X(txl_Object_listener_Config) X(txl_Object_listener_Subscription)
const CompiledFunctionEntry kRows[] = {WALLPAPER_TEST_FUNCTIONS(TXL_ROW)};

// A companion on loopback: listens on a free port, accepts the manager's connection, and sends and
// reads framed messages.
class Companion {
public:
    Companion() { listener_ = ListenOnLoopback(4, port_); }
    ~Companion() {
        if (peer_ >= 0) close(peer_);
        close(listener_);
    }
    int Port() const { return port_; }
    bool Accept() {
        pollfd entry{listener_, POLLIN, 0};
        if (poll(&entry, 1, 2000) != 1) return false;
        peer_ = accept(listener_, nullptr, nullptr);
        return peer_ >= 0;
    }
    static std::string Frame(const std::string& text) {
        const uint32_t n = static_cast<uint32_t>(text.size());
        std::string frame(4, '\0');
        for (int i = 0; i < 4; ++i) frame[static_cast<size_t>(i)] = static_cast<char>(n >> (8 * i));
        return frame + text;
    }
    void SendRaw(const std::string& bytes) const {
        ASSERT_EQ(send(peer_, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    }
    void Send(const std::string& text) const { SendRaw(Frame(text)); }
    // Every byte that arrives within a moment.
    std::string ReadAll() const {
        std::string bytes;
        char buffer[4096];
        pollfd entry{peer_, POLLIN, 0};
        while (poll(&entry, 1, 100) == 1) {
            const ssize_t n = recv(peer_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            bytes.append(buffer, static_cast<size_t>(n));
        }
        return bytes;
    }
    // The texts of the whole frames in what arrives.
    Lines ReadMessages() const {
        const std::string bytes = ReadAll();
        Lines texts;
        size_t at = 0;
        while (bytes.size() - at >= 4) {
            const auto* b = reinterpret_cast<const uint8_t*>(bytes.data() + at);
            const uint32_t n = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
            if (bytes.size() - at - 4 < n) break;
            texts.push_back(bytes.substr(at + 4, n));
            at += 4 + n;
        }
        return texts;
    }

private:
    int listener_ = -1;
    int peer_ = -1;
    uint16_t port_ = 0;
};

class WallpaperTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseRows(kRows, std::size(kRows), Log());
        Wallpaper_Free();
    }
    void TearDown() override {
        Runner_SetMouseHook(false);
        g_FrameWaitSection = true;
        NetworkManager_Destroy();
        Wallpaper_Free();
        g_Wallpaper = false;
        GameTest::TearDown();
    }

    // A room with two listeners of the wallpaper's Other events.
    void StartGame() {
        datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
        w.AddObject("obj_listener")
            .On(datafile::kEventOther, OTHER_WALLPAPER_CONFIG, "txl_Object_listener_Config")
            .On(datafile::kEventOther, OTHER_WALLPAPER_SUBSCRIPTION, "txl_Object_listener_Subscription");
        datafile::RoomDef& room = w.AddRoom("rm");
        room.Instance(0, 0, "obj_listener").id = 100001;
        room.Instance(0, 0, "obj_listener").id = 100002;
        Start(w);
        Wallpaper_ProvideVariables();
    }

    // The manager connected to a companion, with no ping due.
    void Connect(Companion& companion) {
        g_Wallpaper = true;
        NetworkManager_Create("localhost", companion.Port());
        ASSERT_TRUE(companion.Accept());
        ASSERT_TRUE(g_pNetworkManager->Connected());
        g_pNetworkManager->lastPingTime = Timing_Time();
    }

    static RValue Json(const char* text) {
        RValue value;
        RValue_InitUndefined(&value);
        EXPECT_TRUE(JsonParseToRValue(&value, text)) << text;
        return value;
    }

    // Calls a built-in with one argument -> the script error it raised ("" when none).
    static std::string Call(const char* name, RValue argument) {
        const int32_t index = Function_Find(name);
        EXPECT_GE(index, 0) << name;
        RValue result;
        RValue_InitUndefined(&result);
        std::string error;
        try {
            const BuiltinFunctionRecord* record = Function_Record(index);
            CurrentBuiltinScope scope(record);
            record->function(result, nullptr, nullptr, 1, &argument);
        } catch (const RuntimeErrorException& exception) {
            error = exception.message();
        }
        RValue_Release(&argument);
        RValue_Release(&result);
        return error;
    }

    // A member path of a built-in variable: {"audio", "volume"} of wallpaper_config.
    static bool Read(const char* variable, std::initializer_list<const char*> path, RValue* out) {
        RValue_InitUndefined(out);
        if (!BuiltinVariable_Get(nullptr, BuiltinVariable_FindIndex(variable), NoArrayIndex, out))
            return false;
        for (const char* name : path) {
            if (out->kind != VALUE_OBJECT || !out->pObj) return false;
            const RValue* member = BRObjectBase_FindVarByName(out->pObj, name);
            if (!member) return false;
            *out = *member;
        }
        return true;
    }
    static double Volume() {
        RValue v;
        return Read("wallpaper_config", {"audio", "volume"}, &v) ? v.val : -1;
    }

    static constexpr const char* kDefinition =
        R"([{"type": "section", "name": "audio", "label": "Sound",
             "children": [{"name": "volume", "value": 0.5, "min": 0, "max": 1}, {"name": "muted"}]},
            {"type": "section", "name": "speed", "value": 3},
            {"name": "title", "value": "waves"}])";
};

// [SECTION] Definitions and the variables

TEST_F(WallpaperTest, TheDefinitionBuildsTheConfigurationAndTellsEveryInstance) {
    StartGame();
    RValue none;
    EXPECT_FALSE(Read("wallpaper_config", {}, &none)) << "no value before the set call";
    EXPECT_FALSE(Read("wallpaper_subscription_data", {}, &none));

    EXPECT_EQ(Call("wallpaper_set_config", Json(kDefinition)), "");
    EXPECT_EQ(Volume(), 0.5);
    RValue v;
    EXPECT_FALSE(Read("wallpaper_config", {"audio", "muted"}, &v)) << "a member without a value adds nothing";
    EXPECT_FALSE(Read("wallpaper_config", {"audio", "label"}, &v));
    ASSERT_TRUE(Read("wallpaper_config", {"speed"}, &v)) << "a section without children is a plain value";
    EXPECT_EQ(v.val, 3);
    ASSERT_TRUE(Read("wallpaper_config", {"title"}, &v));
    EXPECT_STREQ(v.pString->text, "waves");
    EXPECT_EQ(Log(), (Lines{"config 100001", "config 100002"}));

    // The definition message carries every property, those the runner ignores too.
    const std::string message = Wallpaper_DefinitionMessage();
    EXPECT_EQ(message.rfind("{\"type\":\"config_definition\",\"value\":[", 0), 0u) << message;
    for (const char* part : {"\"label\":\"Sound\"", "\"min\":0", "\"max\":1", "{\"name\":\"muted\"}"})
        EXPECT_NE(message.find(part), std::string::npos) << part << "\n" << message;
}

TEST_F(WallpaperTest, ABadDefinitionRaisesAndChangesNothing) {
    StartGame();
    ASSERT_EQ(Call("wallpaper_set_config", Json(R"([{"name": "volume", "value": 0.25}])")), "");
    const std::string before = Wallpaper_DefinitionMessage();
    Log().clear();
    struct Case {
        const char* definition;
        const char* error;
    };
    const Case cases[] = {
        {R"({"name": "volume"})", "Error in LiveWallpaper config definition. Expected array."},
        {R"([1])", "Error in LiveWallpaper config definition. Array members should be objects."},
        {R"([{"type": "section", "name": "a", "children": 5}])",
         "Error in LiveWallpaper config definition. Expected array in children property in section."},
        {R"([{"name": "a", "value": [1, 2]}])",
         "Error in LiveWallpaper config definition. Unsupported value of property 'a' of kind '2'."},
        {R"([{"type": "section", "name": "s", "children": [{"name": "deep", "value": {}}]}])",
         "Error in LiveWallpaper config definition. Unsupported value of property 'deep' of kind '6'."},
    };
    for (const Case& c : cases) {
        EXPECT_NE(Call("wallpaper_set_config", Json(c.definition)).find(c.error), std::string::npos)
            << c.definition;
        EXPECT_EQ(Wallpaper_DefinitionMessage(), before) << c.definition;
        RValue v;
        ASSERT_TRUE(Read("wallpaper_config", {"volume"}, &v)) << c.definition;
        EXPECT_EQ(v.val, 0.25) << c.definition;
    }
    EXPECT_TRUE(Log().empty());
}

// [SECTION] The companion connection

TEST_F(WallpaperTest, AnUpdateBeforeAnyConfigurationChangesNothing) {
    StartGame();
    Companion companion;
    Connect(companion);
    companion.Send(R"({"type": "config_update", "value": {"audio": {"volume": 0.9}}})");
    Frames(1);
    EXPECT_TRUE(Log().empty());
    RValue v;
    EXPECT_FALSE(Read("wallpaper_config", {}, &v));
    EXPECT_NE(Console().find("NetworkManager::Process, processing message of "), std::string::npos);
}

TEST_F(WallpaperTest, TheSetCallSendsTheDefinitionAndUpdatesApplyWholeAcrossSteps) {
    StartGame();
    Companion companion;
    Connect(companion);
    ASSERT_EQ(Call("wallpaper_set_config", Json(kDefinition)), "");
    const Lines sent = companion.ReadMessages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], Wallpaper_DefinitionMessage());
    // The configuration object as JSON (members in the struct's own order).
    EXPECT_EQ(sent[1].rfind(R"({"type":"config","value":{)", 0), 0u) << sent[1];
    for (const char* part : {R"("audio":{"volume":0.5})", R"("speed":3)", R"("title":"waves")"})
        EXPECT_NE(sent[1].find(part), std::string::npos) << part << "\n" << sent[1];
    Log().clear();

    // Two messages in one read: both apply in the same step.
    companion.SendRaw(Companion::Frame(R"({"type": "config_update", "value": {"audio": {"volume": 0.75}}})") +
                      Companion::Frame(R"({"type": "config_update", "value": {"audio": {"volume": 0.25}}})"));
    Frames(1);
    EXPECT_EQ(Volume(), 0.25);
    EXPECT_EQ(Log(), (Lines{"config 100001", "config 100002", "config 100001", "config 100002"}));
    Log().clear();

    // A message cut between two steps is kept and applies whole in the second.
    const std::string frame =
        Companion::Frame(R"({"type": "config_update", "value": {"audio": {"volume": 1}}})");
    companion.SendRaw(frame.substr(0, 9));
    Frames(1);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(g_pNetworkManager->PendingBytes(), 9u);
    companion.SendRaw(frame.substr(9));
    Frames(1);
    EXPECT_EQ(Volume(), 1);
    EXPECT_EQ(Log().size(), 2u);
    EXPECT_EQ(g_pNetworkManager->PendingBytes(), 0u);

    // A reset applies the first configuration again and reports it.
    Log().clear();
    companion.Send(R"({"type": "config_reset"})");
    Frames(1);
    EXPECT_EQ(Volume(), 0.5);
    EXPECT_EQ(Log().size(), 2u);
    EXPECT_EQ(companion.ReadMessages(), Lines{sent[1]});

    // "connected" applies its value, then the settings go to the companion again.
    companion.Send(R"({"type": "connected", "value": {"audio": {"volume": 0.125}}})");
    Frames(1);
    EXPECT_EQ(Volume(), 0.125);
    const Lines again = companion.ReadMessages();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0], sent[0]);
    EXPECT_NE(again[1].find("0.125"), std::string::npos);
}

TEST_F(WallpaperTest, PingsBadPacketsAndOversizedMessages) {
    StartGame();
    Companion companion;
    Connect(companion);
    g_pNetworkManager->lastPingTime = Timing_Time() - kNetworkManagerPingInterval;
    Frames(1);
    const std::string ping = companion.ReadAll();
    EXPECT_EQ(ping, std::string("\x10\0\0\0", 4) + "{\"type\": \"ping\"}");
    EXPECT_EQ(ping.size(), 20u);

    // An update that is not an object, once there is a configuration.
    ASSERT_EQ(Call("wallpaper_set_config", Json(kDefinition)), "");
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"not json", "JSON parse error of packet."},
        {"[1]", "Unsupported structure of packet."},
        {R"({"type": "config_update", "value": 4})",
         "Error in LiveWallpaper config update. Expected object as argument."},
    };
    for (const Case& c : cases) {
        companion.Send(c.text);
        std::string error;
        try {
            g_pNetworkManager->Process();
        } catch (const RuntimeErrorException& exception) {
            error = exception.message();
        }
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
        EXPECT_EQ(g_pNetworkManager->PendingBytes(), 0u) << "a message that raised is not seen again";
    }
    // Unknown types and types that are not strings are passed over.
    companion.Send(R"({"type": "weather", "value": {}})");
    companion.Send(R"({"type": 5})");
    g_pNetworkManager->Process();

    // A length past 16 MiB drops the connection instead of waiting for it.
    companion.SendRaw(std::string("\xff\xff\xff\x7f", 4) + "{}");
    g_pNetworkManager->Process();
    EXPECT_FALSE(g_pNetworkManager->Connected());
    EXPECT_NE(Console().find("is too large: closing the connection.\n"), std::string::npos);
    // The next ping time reconnects.
    g_pNetworkManager->lastPingTime = Timing_Time() - kNetworkManagerPingInterval;
    g_pNetworkManager->Process();
    EXPECT_TRUE(g_pNetworkManager->Connected());
}

TEST_F(WallpaperTest, WithoutACompanionTheConnectionOnlyPrints) {
    StartGame();
    g_Wallpaper = true;
    int port = 0;
    {
        Companion closed; // a port that is free again once it is closed
        port = closed.Port();
    }
    NetworkManager_Create("localhost", port);
    EXPECT_NE(Console().find("Connecting to localhost:" + std::to_string(port) + "...\n"), std::string::npos);
    // The refusal shows at once or at the ping, whose send fails: either way the socket is dropped
    // and the game goes on.
    g_pNetworkManager->lastPingTime = Timing_Time() - kNetworkManagerPingInterval;
    usleep(20000);
    Frames(1);
    EXPECT_FALSE(g_pNetworkManager->Connected());
    const bool refused =
        Console().find("Error sending packet. Error code: -1!\n") != std::string::npos ||
        Console().find("Error connecting socket to localhost:" + std::to_string(port)) != std::string::npos;
    EXPECT_TRUE(refused) << Console();
    EXPECT_TRUE(g_Running);
}

// [SECTION] Subscriptions and the desktop mouse

TEST_F(WallpaperTest, SubscriptionsHookTheDesktopMouseAndReceiveData) {
    StartGame();
    // Outside the wallpaper mode the call does nothing.
    EXPECT_EQ(Call("wallpaper_set_subscriptions", Json(R"(["desktop_mouse"])")), "");
    EXPECT_FALSE(MouseHook_Installed());

    Companion companion;
    Connect(companion);
    EXPECT_EQ(Call("wallpaper_set_subscriptions", Json(R"(["weather", "desktop_mouse"])")), "");
    EXPECT_TRUE(MouseHook_Installed());
    EXPECT_TRUE(g_TimerWaitMode);
    EXPECT_FALSE(g_FrameWaitSection);
    EXPECT_NE(Console().find("#######!!!!!####### Hooking Mouse Input\n"), std::string::npos);
    EXPECT_EQ(
        companion.ReadMessages(),
        Lines{
            R"({"type":"subscriptions","value":{"subscriber":"win_runner","subscriptions":["weather","desktop_mouse"]}})"});
    RValue data;
    ASSERT_TRUE(Read("wallpaper_subscription_data", {}, &data));
    EXPECT_EQ(data.kind, VALUE_OBJECT);

    companion.Send(R"({"type": "subscription_data", "value": {"weather": "rain"}})");
    Frames(1);
    RValue weather;
    ASSERT_TRUE(Read("wallpaper_subscription_data", {"weather"}, &weather));
    EXPECT_STREQ(weather.pString->text, "rain");
    EXPECT_EQ(Log(), (Lines{"subscription 100001", "subscription 100002"}));

    // The desktop pointer reaches the window procedure relative to the monitor.
    NullWindow_SetDesktopMouse(300, 200, DESKTOP_MOUSE_LEFT);
    MouseHook_Poll();
    Deliver();
    EXPECT_EQ(IO_GetDeviceX(0), 300);
    EXPECT_EQ(IO_GetDeviceY(0), 200);
    EXPECT_TRUE(IO_MouseButtonPressed(1, 0));
    NullWindow_SetDesktopMouse(310, 200, 0);
    MouseHook_Poll();
    Deliver();
    EXPECT_TRUE(IO_MouseButtonReleased(1, 0));

    EXPECT_NE(Call("wallpaper_set_subscriptions", Json(R"(["a", 1])"))
                  .find("Error in LiveWallpaper subscriptions definition. Array members should be strings."),
              std::string::npos);
    EXPECT_TRUE(MouseHook_Installed()) << "a refused list changes nothing";
    EXPECT_EQ(Call("wallpaper_set_subscriptions", Json("[]")), "");
    EXPECT_FALSE(MouseHook_Installed());
    EXPECT_FALSE(g_TimerWaitMode);
    EXPECT_FALSE(g_FrameWaitSection) << "removing the hook does not switch the wait section on again";
}

} // namespace
