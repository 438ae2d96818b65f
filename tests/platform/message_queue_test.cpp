// The message queue, the key state and the default window procedure, on the null window.
#include "platform/window/null/null_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

struct Received {
    PlatformWindow* window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

std::vector<Received> g_received;

// A procedure that records what it is given and leaves everything to the default handling, as a
// window procedure does for the messages it does not list.
intptr_t RecordingProc(PlatformWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    g_received.push_back({w, message, wParam, lParam});
    return platform::DefWindowProc(w, message, wParam, lParam);
}

// Like the runner's: WM_CLOSE posts WM_QUIT and returns without the default (which would destroy).
intptr_t RunnerLikeProc(PlatformWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    g_received.push_back({w, message, wParam, lParam});
    if (message == WM_CLOSE) {
        platform::PostQuitMessage(0);
        return 0;
    }
    return platform::DefWindowProc(w, message, wParam, lParam);
}

class MessageQueue : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ResetMessageQueue();
        g_received.clear();
        WindowCreateParams p;
        p.width = 320, p.height = 200, p.proc = RunnerLikeProc;
        window = static_cast<NullWindow*>(NullWindow_Create(p));
    }
    void TearDown() override {
        PlatformWindow_Destroy(window);
        platform::ResetMessageQueue();
    }

    std::vector<WindowMessage> Drain() {
        std::vector<WindowMessage> all;
        WindowMessage m;
        while (platform::PeekMessage(&m)) all.push_back(m);
        return all;
    }

    std::vector<uint32_t> ReceivedIds() const {
        std::vector<uint32_t> ids;
        for (const Received& r : g_received) ids.push_back(r.message);
        return ids;
    }

    NullWindow* window = nullptr;
};

} // namespace

TEST_F(MessageQueue, DeliversInQueueOrderAndStopsNothingAtQuit) {
    WindowMessage m;
    EXPECT_FALSE(platform::PeekMessage(&m));
    window->InjectMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
    platform::PostMessage(nullptr, WM_USER + 1, 7, 8); // a thread message
    platform::PostQuitMessage(3);
    window->PostMessage(WM_USER + 2, 0, 0);
    const std::vector<WindowMessage> all = Drain();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].window, window);
    EXPECT_EQ(all[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(all[1].window, nullptr);
    EXPECT_EQ(all[1].message, WM_USER + 1);
    EXPECT_EQ(all[1].wParam, 7u);
    EXPECT_EQ(all[1].lParam, 8);
    EXPECT_EQ(all[2].window, nullptr);
    EXPECT_EQ(all[2].message, WM_QUIT);
    EXPECT_EQ(all[2].wParam, 3u);
    EXPECT_EQ(all[3].message, WM_USER + 2);
    EXPECT_FALSE(platform::PeekMessage(&m));
}

TEST_F(MessageQueue, DispatchCallsTheWindowProcedureOnly) {
    window->InjectMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    platform::PostMessage(nullptr, WM_USER, 0, 0);
    for (const WindowMessage& m : Drain()) platform::DispatchMessage(m);
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].window, window);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(g_received[0].wParam), 120);
}

TEST_F(MessageQueue, KeyStateChangesWhenTheMessageIsTaken) {
    const intptr_t rightCtrl = KeyMessageLParam(0x1D, true, false, false, false);
    window->InjectMessage(WM_KEYDOWN, VK_CONTROL, rightCtrl);
    // The system has seen it; the program has not taken it yet.
    EXPECT_LT(platform::GetAsyncKeyState(VK_RCONTROL), 0);
    EXPECT_EQ(platform::GetKeyState(VK_CONTROL), 0);
    WindowMessage m;
    ASSERT_TRUE(platform::PeekMessage(&m));
    EXPECT_LT(platform::GetKeyState(VK_CONTROL), 0);
    EXPECT_LT(platform::GetKeyState(VK_RCONTROL), 0);
    EXPECT_EQ(platform::GetKeyState(VK_LCONTROL) & 0x8000, 0);
    // A posted key message is the program's own: it changes no state.
    window->PostMessage(WM_KEYDOWN, VK_SHIFT, KeyMessageLParam(SCAN_LSHIFT, false, false, false, false));
    Drain();
    EXPECT_EQ(platform::GetKeyState(VK_SHIFT), 0);
}

TEST_F(MessageQueue, GenericModifierIsHeldWhileEitherHandIs) {
    const auto shift = [&](uint32_t scan, bool up) {
        window->InjectMessage(up ? WM_KEYUP : WM_KEYDOWN, VK_SHIFT,
                              KeyMessageLParam(scan, false, false, up, up));
        Drain();
    };
    shift(SCAN_LSHIFT, false);
    shift(SCAN_RSHIFT, false);
    shift(SCAN_LSHIFT, true);
    EXPECT_EQ(platform::GetKeyState(VK_LSHIFT) & 0x8000, 0);
    EXPECT_LT(platform::GetKeyState(VK_RSHIFT), 0);
    EXPECT_LT(platform::GetKeyState(VK_SHIFT), 0);
    shift(SCAN_RSHIFT, true);
    EXPECT_EQ(platform::GetKeyState(VK_SHIFT) & 0x8000, 0);
    // Left Alt held through a system key-down and its repeat, then released.
    window->InjectMessage(WM_SYSKEYDOWN, VK_MENU, KeyMessageLParam(0x38, false, true, false, false));
    window->InjectMessage(WM_SYSKEYDOWN, VK_MENU, KeyMessageLParam(0x38, false, true, true, false));
    Drain();
    EXPECT_LT(platform::GetKeyState(VK_MENU), 0);
    EXPECT_LT(platform::GetKeyState(VK_LMENU), 0);
    window->InjectMessage(WM_SYSKEYUP, VK_MENU, KeyMessageLParam(0x38, false, false, true, true));
    Drain();
    EXPECT_EQ(platform::GetKeyState(VK_MENU) & 0x8000, 0);
}

TEST_F(MessageQueue, ToggleBitFlipsOnEachPressNotOnRepeat) {
    const auto key = [&](uint32_t message, bool repeat) {
        window->InjectMessage(message, VK_NUMLOCK,
                              KeyMessageLParam(0x45, true, false, repeat, message == WM_KEYUP));
        Drain();
    };
    key(WM_KEYDOWN, false);
    EXPECT_EQ(platform::GetKeyState(VK_NUMLOCK), static_cast<int16_t>(0x8001));
    key(WM_KEYDOWN, true);
    key(WM_KEYUP, true);
    EXPECT_EQ(platform::GetKeyState(VK_NUMLOCK), 1) << "on and not held: positive";
    key(WM_KEYDOWN, false);
    key(WM_KEYUP, true);
    EXPECT_EQ(platform::GetKeyState(VK_NUMLOCK), 0);
    EXPECT_EQ(platform::GetKeyState(-1), 0);
    EXPECT_EQ(platform::GetKeyState(256), 0);
}

TEST_F(MessageQueue, MouseButtonsAreKeys) {
    window->InjectMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    window->InjectMessage(WM_XBUTTONDOWN, MAKEWPARAM(MK_LBUTTON | MK_XBUTTON2, XBUTTON2), 0);
    Drain();
    EXPECT_LT(platform::GetKeyState(VK_LBUTTON), 0);
    EXPECT_LT(platform::GetKeyState(VK_XBUTTON2), 0);
    EXPECT_EQ(platform::GetKeyState(VK_XBUTTON1) & 0x8000, 0);
    window->InjectMessage(WM_LBUTTONUP, 0, 0);
    Drain();
    EXPECT_EQ(platform::GetKeyState(VK_LBUTTON) & 0x8000, 0);
}

TEST_F(MessageQueue, AltF4ClosesThroughTheDefaultProcedure) {
    window->InjectMessage(WM_SYSKEYDOWN, VK_F4, KeyMessageLParam(0x3E, false, true, false, false));
    for (const WindowMessage& m : Drain()) platform::DispatchMessage(m);
    EXPECT_EQ(ReceivedIds(), (std::vector<uint32_t>{WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE}));
    EXPECT_EQ(g_received[1].wParam, SC_CLOSE);
    const std::vector<WindowMessage> after = Drain();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].message, WM_QUIT);
    // F4 without Alt does nothing.
    g_received.clear();
    window->InjectMessage(WM_SYSKEYDOWN, VK_F4, KeyMessageLParam(0x3E, false, false, false, false));
    for (const WindowMessage& m : Drain()) platform::DispatchMessage(m);
    EXPECT_EQ(ReceivedIds(), (std::vector<uint32_t>{WM_SYSKEYDOWN}));
}

TEST_F(MessageQueue, AltEnterBecomesKeyMenuWithLParam13) {
    const intptr_t lp = KeyMessageLParam(0x1C, false, true, false, false);
    window->InjectMessage(WM_SYSKEYDOWN, VK_RETURN, lp);
    window->InjectMessage(WM_SYSCHAR, 13, lp);
    for (const WindowMessage& m : Drain()) platform::DispatchMessage(m);
    EXPECT_EQ(ReceivedIds(), (std::vector<uint32_t>{WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSCOMMAND}));
    EXPECT_EQ(g_received[2].wParam & 0xFFF0, SC_KEYMENU);
    EXPECT_EQ(g_received[2].lParam, 13);
}

TEST_F(MessageQueue, DefaultCloseDestroysAndDestroyDropsQueuedMessages) {
    g_received.clear();
    WindowCreateParams p;
    p.proc = RecordingProc;
    PlatformWindow* other = NullWindow_Create(p);
    other->PostMessage(WM_USER, 0, 0);
    window->PostMessage(WM_USER + 1, 0, 0);
    other->PostMessage(WM_USER + 2, 0, 0);
    other->SendMessage(WM_CLOSE, 0, 0); // the default handling destroys it
    EXPECT_EQ(ReceivedIds(), (std::vector<uint32_t>{WM_CLOSE, WM_DESTROY}));
    const std::vector<WindowMessage> left = Drain();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].window, window);
    EXPECT_EQ(left[0].message, WM_USER + 1);
}

TEST_F(MessageQueue, ReleasingTheCaptureTellsTheWindow) {
    window->ReleaseCapture(); // not held: nothing
    EXPECT_TRUE(g_received.empty());
    window->SetCapture();
    window->SetCapture();
    EXPECT_TRUE(window->HasCapture());
    window->ReleaseCapture();
    EXPECT_FALSE(window->HasCapture());
    EXPECT_EQ(ReceivedIds(), (std::vector<uint32_t>{WM_CAPTURECHANGED}));
    EXPECT_EQ(g_received[0].lParam, 0);
}

TEST_F(MessageQueue, PostsFromOtherThreadsWakeAWait) {
    EXPECT_FALSE(platform::WaitMessage(1));
    std::atomic<bool> started{false};
    std::thread poster([&] {
        started = true;
        for (int i = 0; i < 100; ++i) platform::PostMessage(nullptr, WM_USER, static_cast<uintptr_t>(i), 0);
    });
    while (!started) std::this_thread::yield();
    EXPECT_TRUE(platform::WaitMessage(10000));
    poster.join();
    const std::vector<WindowMessage> all = Drain();
    ASSERT_EQ(all.size(), 100u);
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].wParam, i);
}
