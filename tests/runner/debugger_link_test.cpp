// The remote debugger link: its state, event log and forwarded output, the poll with and without a
// server, the pause loop, the debugger thread, the ping; the packets and their commands through a
// capturing socket; and a debugger speaking the packet format to a server on loopback.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "base/console.h"
#include "base/timing.h"
#include "debugger_fixture.h"
#include "loader_fixture.h"
#include "loopback_listener.h"
#include "runner/debugger/debug_buffer.h"
#include "runner/debugger/debug_profiler.h"
#include "runner/error_dialog.h"
#include "runner/frame/frame.h"
#include "runner/host_state.h"
#include "runner/room_change.h"
#include "runtime/bytecode/vm_debug.h"

namespace debugger_test {
namespace {

// What the profiler hooks heard.
struct ProfilerLog {
    std::vector<std::string> calls;
};
ProfilerLog g_Profiler;

class DebuggerLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        Timing_Init();
        Debug_Reset();
        g_Profiler = {};
        g_DebugProfiler.setEnabled = [](bool on) { g_Profiler.calls.push_back(on ? "enable" : "disable"); };
        g_DebugProfiler.setPaused = [](bool on) { g_Profiler.calls.push_back(on ? "pause" : "unpause"); };
        g_FrameWaitSection = true;
        g_RoomChangeCode = ROOM_CHANGE_NONE;
    }
    void TearDown() override {
        Debug_Reset();
        g_DebugProfiler = DebugProfilerHooks{};
        g_FrameWaitSection = true;
        g_RoomChangeCode = ROOM_CHANGE_NONE;
    }
    // A server the link owns; the pointer stays the test's to script.
    ScriptedServer* Serve(std::function<void()> service = {}) {
        auto* server = new ScriptedServer(std::move(service));
        Debug_SetServer(server);
        return server;
    }
    ConsoleCapture console_;
};

// [SECTION] State, the event log and forwarded output

TEST_F(DebuggerLinkTest, WithoutAServerThePollReturnsAtOnce) {
    EXPECT_FALSE(Debug_IsConnected());
    Debug_Poll();
    EXPECT_EQ(Debug_FpsHistoryCount(), 0); // nothing of the poll's work ran
    EXPECT_EQ(Debug_LastServiceTime(), 0);
    EXPECT_FALSE(Debug_PausedLoop());
}

TEST_F(DebuggerLinkTest, ConnectingAndDisconnectingSayItAndResetTheFrame) {
    Debug_SetConnected(true);
    EXPECT_TRUE(Debug_IsConnected());
    EXPECT_TRUE(console_.Has("Debugger connected\n"));
    g_FrameWaitSection = false;
    Debug_SetConnected(false);
    EXPECT_TRUE(console_.Has("Debugger disconnected\n"));
    EXPECT_TRUE(g_FrameWaitSection);
    EXPECT_EQ(g_Profiler.calls, std::vector<std::string>{"disable"});
}

TEST_F(DebuggerLinkTest, TheLogKeeps4096MessagesOf511Characters) {
    Debug_QueueMessage(DEBUG_LOG_GAME_FLOW, "Room switch from %s to %s", "rm_a", "rm_b");
    Debug_QueueLogMessage(DEBUG_LOG_EVENTS, std::string(600, 'x').c_str());
    EXPECT_STREQ(Debug_LogMessage(0), "2:Room switch from rm_a to rm_b");
    EXPECT_EQ(std::string(Debug_LogMessage(1)), "1:" + std::string(511, 'x'));
    for (int i = 2; i < 4096; ++i) Debug_QueueMessage(DEBUG_LOG_GRAPHICS, "Free surface (id %i)", i);
    EXPECT_EQ(Debug_LogMessageCount(), 4096);
    EXPECT_FALSE(Debug_MessageOverflow());
    Debug_QueueMessage(DEBUG_LOG_GRAPHICS, "the 4097th");
    EXPECT_EQ(Debug_LogMessageCount(), 4096);
    EXPECT_TRUE(Debug_MessageOverflow());
    EXPECT_STREQ(Debug_LogMessage(4095), "4:Free surface (id 4095)");
}

TEST_F(DebuggerLinkTest, OutputThatWouldPass32766BytesIsDroppedWhole) {
    const std::string line(1000, 'a');
    for (int i = 0; i < 32; ++i) Debug_AppendOutput(line.c_str()); // 32000 bytes
    Debug_AppendOutput(std::string(766, 'b').c_str());             // exactly 32766
    EXPECT_EQ(Debug_OutputText().size(), 32766u);
    Debug_AppendOutput("c"); // would make 32767
    EXPECT_EQ(Debug_OutputText().size(), 32766u);
    EXPECT_EQ(Debug_OutputText().back(), 'b');

    // While forwarding is on every console text reaches the buffer.
    Debug_TakeOutput();
    g_pErrorConsole->Output("not forwarded\n");
    Debug_SetForwardOutput(true);
    g_pErrorConsole->Output("forwarded %d\n", 1);
    g_pDebugConsole->Output("and this\n");
    Debug_SetForwardOutput(false);
    g_pDebugConsole->Output("no longer\n");
    EXPECT_EQ(Debug_OutputText(), "forwarded 1\nand this\n");
}

TEST_F(DebuggerLinkTest, PausingSetsTheFlagsAndForgetsTheStepPosition) {
    g_VMStep.line = 7;
    g_VMStep.depth = 3;
    Debug_SetPaused(true);
    EXPECT_TRUE(g_DebuggerPause);
    EXPECT_EQ(g_VMStep.line, -1);
    EXPECT_EQ(g_VMStep.depth, 0);
    Debug_SetPaused(false);
    EXPECT_FALSE(g_DebuggerPause);
    EXPECT_EQ(g_Profiler.calls, (std::vector<std::string>{"pause", "unpause"}));
}

// [SECTION] The poll, the pause loop, the thread and the ping

TEST_F(DebuggerLinkTest, ThePollServicesTheServerWithTheCodeAsTheProgramHasIt) {
    // The break words are out while the server runs and back in afterwards.
    uint32_t code[2] = {0x84FF0005u, 0x9C050000u};
    CCode entry(0x7FFFFFFF, 0);
    entry.m_code = new VMBuffer();
    entry.m_code->m_code = code;
    entry.m_code->m_size = sizeof code;
    const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&code[1]));
    ASSERT_TRUE(Debug_AddBreakpoint(address, nullptr, 0));
    Debug_SetBreakpoints();
    EXPECT_EQ(code[1], VM_BREAK_WORD);
    uint32_t seen = 0;
    ScriptedServer* server = Serve([&] { seen = code[1]; });
    Debug_Poll();
    EXPECT_EQ(server->services.load(), 1);
    EXPECT_EQ(seen, 0x9C050000u);
    EXPECT_EQ(code[1], VM_BREAK_WORD);
    EXPECT_GT(Debug_LastServiceTime(), 0);
    // While running, each poll adds a frame rate, up to 128.
    for (int i = 0; i < 200; ++i) Debug_Poll();
    EXPECT_EQ(Debug_FpsHistoryCount(), DEBUG_FPS_HISTORY);
    Debug_ClearBreakpoints();
    VM_ResetBreakpoints();
}

TEST_F(DebuggerLinkTest, AQuitKillsTheServerOnceDisconnected) {
    bool deleted = false;
    struct Watched : ScriptedServer {
        bool* deleted;
        explicit Watched(bool* d) : deleted(d) {}
        ~Watched() override { *deleted = true; }
    };
    Debug_SetServer(new Watched(&deleted));
    Debug_SetConnected(true);
    Send(Packet(20));
    EXPECT_TRUE(console_.Has("Got Debugger quit command\n"));
    Debug_Poll();
    EXPECT_FALSE(deleted); // still connected
    Debug_SocketClosed();
    Debug_Poll();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(Debug_Server(), nullptr);
    EXPECT_TRUE(console_.Has("Killing debug server\n"));
}

TEST_F(DebuggerLinkTest, ThePingGoesOutEveryHalfSecond) {
    ScriptedServer* server = Serve();
    server->openSocket = 3;
    Debug_SetPingTarget("127.0.0.1", 6510, 3);
    Debug_SetPing(true);
    // The clock started with the test: the first ping is due half a second after it.
    Debug_Poll();
    EXPECT_TRUE(server->datagrams.empty());
    while (Timing_Time() <= 500000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Debug_Poll();
    Debug_Poll(); // within half a second: no second ping
    EXPECT_EQ(server->datagrams, std::vector<std::string>{"3 127.0.0.1:6510 TXS:Ping"});
    EXPECT_TRUE(console_.Has("PingIP 127.0.0.1 Port:6510\n"));
    EXPECT_TRUE(console_.Has("---sent= 8\n"));
    // A log-in stops it and closes its socket.
    Debug_SocketLoggedIn();
    EXPECT_TRUE(console_.Has("DebuggerDestroyIPSocket 3\n"));
    EXPECT_EQ(server->closed, std::vector<int32_t>{3});
    EXPECT_TRUE(Debug_IsConnected());
}

TEST_F(DebuggerLinkTest, ThePauseLoopEndsOnAResumeOrAStep) {
    int turns = 0;
    ScriptedServer* server = Serve([&] {
        if (++turns == 3) Send(Packet(4)); // resume
    });
    EXPECT_FALSE(Debug_PausedLoop());
    EXPECT_EQ(server->services.load(), 3);
    EXPECT_FALSE(g_DebuggerPause);

    turns = 0;
    server->SetService([&] {
        if (++turns == 2) Send(Packet(6).S32(1)); // step over
    });
    EXPECT_TRUE(Debug_PausedLoop());
    EXPECT_EQ(g_VMStep.state, 1);
    EXPECT_FALSE(g_DebuggerPause);
}

TEST_F(DebuggerLinkTest, TheThreadServicesTheServerUntilStopped) {
    ScriptedServer* server = Serve();
    Debug_StartThread();
    EXPECT_TRUE(Debug_ThreadRunning());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (server->services.load() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Debug_StopThread();
    EXPECT_FALSE(Debug_ThreadRunning());
    EXPECT_GE(server->services.load(), 3);
    const int after = server->services.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(server->services.load(), after);
    EXPECT_EQ(g_Profiler.calls, (std::vector<std::string>{"pause", "unpause"}));
}

// With a debugger connected, the error report goes to it with the paused game, not to a dialog.
TEST_F(DebuggerLinkTest, AConnectedDebuggerTakesTheErrorReport) {
    std::string report;
    Serve([&] {
        Reader r = ReplyTo(Packet(11).S32(0), 11);
        EXPECT_EQ(r.U64(), 0xFFFFFFFFFFFFFFFFull); // no byte code runs
        r.U32();                                   // no globals asked for
        r.String();                                // output
        r.Skip(6 * 4 + 4 + 4 + 8);                 // counts, instance list, render state, textures
        report = r.String();
        Send(Packet(4));
    });
    Debug_SetConnected(true);
    g_VMStep.state = 2;
    EXPECT_FALSE(ErrorDialog_Show("bad thing\nhappened", true));
    EXPECT_EQ(report, ErrorDialog_Layout("bad thing\nhappened"));
    EXPECT_EQ(g_VMStep.state, -1);
    EXPECT_FALSE(g_DebuggerPause);
    EXPECT_EQ(Debug_TakePendingError(), "");
    EXPECT_FALSE(console_.Has("Code Error"));
}

// [SECTION] Packets

TEST_F(DebuggerLinkTest, UnknownCommandsAreUnansweredAndPrinted) {
    for (int32_t command : {0, 5, 22, 23, 99}) {
        EXPECT_TRUE(Send(Packet(command)).empty()) << command;
        EXPECT_TRUE(
            console_.Has("ProcessDebugPacket called with unknown command " + std::to_string(command) + "\n"));
    }
    // Not a debugger packet at all.
    Packet wrong(1);
    std::vector<uint8_t> bytes = wrong.bytes();
    bytes[0] ^= 1;
    EXPECT_TRUE(Send(bytes).empty());
    EXPECT_TRUE(Send(std::vector<uint8_t>{0xDE, 0xC0}).empty());
}

TEST_F(DebuggerLinkTest, TheStatusReplyCarriesTheLogAndEmptiesIt) {
    for (int i = 0; i < 4097; ++i) Debug_QueueMessage(DEBUG_LOG_EVENTS, "message %d", i);
    ASSERT_TRUE(Debug_MessageOverflow());
    Debug_AppendOutput("printed\n");
    Serve();
    Debug_Poll(); // one frame rate in the history
    g_FrameWaitSection = true;

    Reader r = ReplyTo(Packet(1).U32(0xC0FFEE).S32(3), 1);
    EXPECT_EQ(r.U32(), 0u);        // not paused
    EXPECT_EQ(r.U32(), 0xC0FFEEu); // the echo
    ASSERT_EQ(r.U32(), 1u);
    r.F32();
    r.S32(); // frames per second
    r.U32(); // memory in use
    r.U64(); // pool bytes
    ASSERT_EQ(r.U16(), 4096);
    EXPECT_EQ(r.U16(), DEBUG_LOG_EVENTS);
    EXPECT_EQ(r.String(), "message 0");
    for (int i = 1; i < 4096; ++i) {
        r.U16();
        r.String();
    }
    EXPECT_EQ(r.String(), "printed\n");
    EXPECT_EQ(r.S32(), 0); // the profiler measured no frame
    EXPECT_EQ(r.Left(), 0u);
    EXPECT_FALSE(Debug_MessageOverflow());
    EXPECT_EQ(Debug_LogMessageCount(), 0);
    EXPECT_EQ(Debug_FpsHistoryCount(), 0);
    EXPECT_FALSE(g_FrameWaitSection); // flags bit 1
    EXPECT_EQ(g_Profiler.calls, std::vector<std::string>{"enable"});

    // The next one has nothing to carry.
    Reader again = ReplyTo(Packet(1).U32(1).S32(0), 1);
    again.Skip(4 + 4 + 4 + 4 + 4 + 8);
    EXPECT_EQ(again.U16(), 0);
    EXPECT_EQ(again.String(), "");
    EXPECT_TRUE(g_FrameWaitSection);
}

TEST_F(DebuggerLinkTest, ABatchAnswersItsCommandsInOrderInOnePacket) {
    Reader r = ReplyTo(Packet(19).S32(2).S32(15).S32(1).U32(77).S32(0), 19);
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 15u);
    EXPECT_EQ(r.S32(), -1); // no instance picked
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), 0u);  // not paused
    EXPECT_EQ(r.U32(), 77u); // echo

    // Command 15 alone: {magic, 20, 15, id}.
    std::vector<std::vector<uint8_t>> alone = Send(Packet(15));
    ASSERT_EQ(alone.size(), 1u);
    Reader p(alone[0]);
    EXPECT_EQ(p.U32(), 0xBE11C0DEu);
    EXPECT_EQ(p.U32(), 20u);
    EXPECT_EQ(p.U32(), 15u);
    EXPECT_EQ(p.S32(), -1);
    EXPECT_EQ(alone[0].size(), 20u);

    // An unknown command inside a batch ends it: what follows cannot be read.
    Reader u = ReplyTo(Packet(19).S32(3).S32(15).S32(9).S32(15), 19);
    EXPECT_EQ(u.U32(), 2u);
    EXPECT_EQ(u.U32(), 15u);
    u.S32();
    EXPECT_EQ(u.U32(), 9u);
    EXPECT_EQ(u.Left(), 0u);
    EXPECT_TRUE(console_.Has("Debug_ReadCommand: unknown command 9\n"));
}

TEST_F(DebuggerLinkTest, PauseResumeStepRestartAndQuit) {
    Serve();
    Send(Packet(3));
    EXPECT_TRUE(g_DebuggerPause);
    Send(Packet(4));
    EXPECT_FALSE(g_DebuggerPause);

    // A step outside byte code records no position.
    g_DebuggerPause = true;
    Send(Packet(6).S32(2));
    EXPECT_EQ(g_VMStep.state, 2);
    EXPECT_EQ(g_VMStep.line, -1);
    EXPECT_EQ(g_VMStep.code, nullptr);
    EXPECT_FALSE(g_DebuggerPause);

    g_DebuggerPause = true;
    Send(Packet(14));
    EXPECT_TRUE(Debug_RestartRequested());
    EXPECT_TRUE(VM_BreakpointsSuspended());
    EXPECT_EQ(g_RoomChangeCode, ROOM_CHANGE_RESTART_GAME);
    EXPECT_FALSE(g_DebuggerPause);
    Debug_AfterRestart();
    EXPECT_FALSE(Debug_RestartRequested());
    EXPECT_FALSE(VM_BreakpointsSuspended());
}

// Every request is read inside its packet: cut short anywhere, it is printed and ignored whole.
TEST_F(DebuggerLinkTest, CutOrInconsistentPacketsAreIgnored) {
    const std::vector<Packet> packets = {
        Packet(1).U32(1).S32(0),
        Packet(6).S32(1),
        Packet(7).U32(2).U32(100001).U32(100002),
        Packet(8).U32(1).U64(0x1234),
        Packet(9).S32(1).U64(0x1000).U32(1).U32(4).U32(0),
        Packet(10).U32(1).U32(7).String("x").U32(4).U32(0).U32(0).U32(0).U32(0).U32(0),
        Packet(11).S32(0),
        Packet(12).U32(1).U64(0x1234).S32(0),
        Packet(13).U32(1).U32(5).U32(0).S32(-1),
        Packet(16).S32(1).S32(0).U32(0),
        Packet(17).U32(5).U32(0).U32(0).U32(0).U32(1).String("text"),
        Packet(18).S32(1).U32(0).U32(1),
        Packet(19).S32(2).S32(15).S32(1).U32(1).S32(0),
    };
    for (const Packet& packet : packets) {
        for (size_t n = 16; n < packet.size(); ++n) {
            console_.text.clear();
            const std::vector<uint8_t> cut = packet.Cut(n);
            EXPECT_TRUE(Send(cut).empty()) << "command at " << n << " of " << packet.size();
            EXPECT_TRUE(console_.Has("is cut short or inconsistent")) << n;
        }
    }
    EXPECT_EQ(g_VMStep.state, -1); // the cut step changed nothing
    // Counts that cannot fit in the packet are refused before anything is allocated.
    EXPECT_TRUE(Send(Packet(7).U32(0xFFFFFFFFu)).empty());
    EXPECT_TRUE(Send(Packet(9).S32(-1)).empty());
    EXPECT_TRUE(Send(Packet(19).S32(0x40000000)).empty());
    EXPECT_TRUE(Send(Packet(10).U32(1).U32(7).String("x").U32(0xFFFFFFF0u)).empty());
}

// [SECTION] A debugger on loopback

// A debugger server on a loopback TCP port: one socket, each message framed by a u32 length (the
// network layer's framing stands in here), the log-in record first.
class LoopbackServer : public DebugServer {
public:
    LoopbackServer() {
        listener_ = ListenOnLoopback(1, port);
        fcntl(listener_, F_SETFL, O_NONBLOCK);
    }
    ~LoopbackServer() override {
        if (client_ >= 0) close(client_);
        close(listener_);
    }
    void Service() override {
        if (client_ < 0) {
            client_ = accept(listener_, nullptr, nullptr);
            if (client_ < 0) return;
            fcntl(client_, F_SETFL, O_NONBLOCK);
        }
        uint8_t chunk[4096];
        for (;;) {
            const ssize_t n = recv(client_, chunk, sizeof chunk, 0);
            if (n == 0) { // closed by the debugger
                close(client_);
                client_ = -1;
                loggedIn_ = false;
                Debug_SocketClosed();
                return;
            }
            if (n < 0) break;
            pending_.insert(pending_.end(), chunk, chunk + n);
        }
        while (pending_.size() >= 4) {
            uint32_t length;
            memcpy(&length, pending_.data(), 4);
            if (pending_.size() < 4 + length) break;
            std::vector<uint8_t> message(pending_.begin() + 4, pending_.begin() + 4 + length);
            pending_.erase(pending_.begin(), pending_.begin() + 4 + length);
            Handle(message);
        }
    }
    int32_t SendDatagram(int32_t, const char*, int32_t, const void*, int32_t) override { return -1; }
    bool SocketInUse(int32_t) override { return false; }
    void CloseSocket(int32_t) override {}

    uint16_t port = 0;

private:
    class Socket : public DebugSocket {
    public:
        explicit Socket(int fd) : fd_(fd) {}
        void Send(const uint8_t* data, uint32_t length) override { SendFramed(fd_, data, length); }

    private:
        int fd_;
    };

    void Handle(const std::vector<uint8_t>& message) {
        if (!loggedIn_) {
            if (!Debug_IsLoginRecord(message.data(), static_cast<uint32_t>(message.size()))) {
                g_pErrorConsole->Output("ERROR: login failed\n");
                close(client_);
                client_ = -1;
                return;
            }
            uint8_t reply[DEBUG_LOGIN_LENGTH];
            Debug_LoginReply(reply);
            SendFramed(client_, reply, sizeof reply);
            loggedIn_ = true;
            Debug_SocketLoggedIn();
            return;
        }
        Socket socket(client_);
        ProcessDebugPacket(&socket, message.data(), static_cast<uint32_t>(message.size()));
    }

public:
    static void SendFramed(int fd, const uint8_t* data, uint32_t length) {
        std::vector<uint8_t> framed(4 + length);
        memcpy(framed.data(), &length, 4);
        memcpy(framed.data() + 4, data, length);
        size_t sent = 0;
        while (sent < framed.size()) {
            const ssize_t n = send(fd, framed.data() + sent, framed.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

private:
    int listener_ = -1;
    int client_ = -1;
    bool loggedIn_ = false;
    std::vector<uint8_t> pending_;
};

// The debugger's side: a blocking socket with a receive timeout.
class TestDebugger {
public:
    explicit TestDebugger(uint16_t port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        timeval timeout{5, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        connected = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~TestDebugger() { Close(); }
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    void Send(const std::vector<uint8_t>& message) {
        LoopbackServer::SendFramed(fd_, message.data(), static_cast<uint32_t>(message.size()));
    }
    // The next message, serviced by polls until it arrives.
    std::vector<uint8_t> Receive() {
        uint32_t length = 0;
        if (!ReadAll(&length, 4)) return {};
        std::vector<uint8_t> message(length);
        if (!ReadAll(message.data(), length)) return {};
        return message;
    }
    bool connected = false;

private:
    bool ReadAll(void* out, size_t n) {
        auto* p = static_cast<uint8_t*>(out);
        size_t got = 0;
        while (got < n) {
            Debug_Poll(); // the runner's frame services the link
            const ssize_t r = recv(fd_, p + got, n - got, MSG_DONTWAIT);
            if (r > 0) {
                got += static_cast<size_t>(r);
                continue;
            }
            if (r == 0) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (++spins_ > 5000) return false;
        }
        return true;
    }
    int fd_ = -1;
    int spins_ = 0;
};

TEST_F(DebuggerLinkTest, ADebuggerOnLoopbackLogsInAsksAndLeaves) {
    auto* server = new LoopbackServer();
    Debug_SetServer(server);
    TestDebugger debugger(server->port);
    ASSERT_TRUE(debugger.connected);

    const uint32_t login[3] = {DEBUG_LOGIN_WORD0, DEBUG_LOGIN_WORD1, 16};
    debugger.Send(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(login),
                                       reinterpret_cast<const uint8_t*>(login) + 12));
    Reader welcome(debugger.Receive());
    EXPECT_EQ(welcome.U32(), DEBUG_LOGIN_REPLY_WORD0);
    EXPECT_EQ(welcome.U32(), DEBUG_LOGIN_REPLY_WORD1);
    EXPECT_EQ(welcome.U32(), 12u);
    EXPECT_TRUE(Debug_IsConnected());

    Debug_QueueMessage(DEBUG_LOG_GAME_FLOW, "Game restarted");
    debugger.Send(Packet(3).bytes()); // pause
    debugger.Send(Packet(1).U32(5).S32(0).bytes());
    Reader status(debugger.Receive());
    EXPECT_EQ(status.U32(), 0xBE11C0DEu);
    EXPECT_EQ(status.U32(), status.bytes().size());
    EXPECT_EQ(status.U32(), 1u);
    EXPECT_EQ(status.U32(), 1u); // paused
    EXPECT_EQ(status.U32(), 5u);
    status.Skip(4 * status.U32()); // frame rates
    status.Skip(4 + 4 + 8);
    ASSERT_EQ(status.U16(), 1);
    EXPECT_EQ(status.U16(), DEBUG_LOG_GAME_FLOW);
    EXPECT_EQ(status.String(), "Game restarted");
    EXPECT_TRUE(g_DebuggerPause);

    // The debugger goes away: the game runs on, disconnected.
    debugger.Close();
    for (int i = 0; i < 1000 && Debug_IsConnected(); ++i) {
        Debug_Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(Debug_IsConnected());
    EXPECT_FALSE(g_DebuggerPause);
    EXPECT_TRUE(console_.Has("Debugger disconnected\n"));
}

TEST_F(DebuggerLinkTest, AWrongLogInIsRefused) {
    auto* server = new LoopbackServer();
    Debug_SetServer(server);
    TestDebugger debugger(server->port);
    ASSERT_TRUE(debugger.connected);
    const uint32_t login[3] = {DEBUG_LOGIN_WORD0, DEBUG_LOGIN_WORD1, 12};
    debugger.Send(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(login),
                                       reinterpret_cast<const uint8_t*>(login) + 12));
    EXPECT_TRUE(debugger.Receive().empty()); // closed without an answer
    EXPECT_TRUE(console_.Has("ERROR: login failed\n"));
    EXPECT_FALSE(Debug_IsConnected());
}

} // namespace
} // namespace debugger_test
