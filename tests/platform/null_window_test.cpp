// The offscreen window and the choice of backend.
#include "platform/window/null/null_window.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class NullWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ResetMessageQueue();
        setenv("SKARROW_WINDOW", "null", 1);
        NullWindow_SetScreenSize(1366, 768);
    }
    void TearDown() override {
        PlatformWindow_Destroy(window);
        platform::ResetMessageQueue();
        NullWindow_SetScreenSize(1920, 1080);
    }

    std::vector<WindowMessage> Drain() {
        std::vector<WindowMessage> all;
        WindowMessage m;
        while (platform::PeekMessage(&m)) all.push_back(m);
        return all;
    }
    static std::vector<uint32_t> Ids(const std::vector<WindowMessage>& all) {
        std::vector<uint32_t> ids;
        for (const WindowMessage& m : all) ids.push_back(m.message);
        return ids;
    }

    PlatformWindow* window = nullptr;
};

} // namespace

TEST_F(NullWindowTest, FactoryHonoursTheOverride) {
    EXPECT_STREQ(PlatformWindow_ChooseBackend(), "null");
    WindowCreateParams p;
    p.width = 400, p.height = 300, p.title = "Skarrow";
    window = PlatformWindow_Create(p);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->BackendName(), "null");
    EXPECT_EQ(window->Caption(), "Skarrow");
    EXPECT_FALSE(window->IsVisible());
    int x = 0, y = 0;
    window->GetPosition(&x, &y);
    EXPECT_EQ(x, (1366 - 400) / 2);
    EXPECT_EQ(y, (768 - 300) / 2);
    EXPECT_EQ(platform::GetSystemMetrics(SM_CXSCREEN), 1366);
    EXPECT_EQ(platform::GetSystemMetrics(SM_CYSCREEN), 768);
    EXPECT_TRUE(Drain().empty()) << "a hidden window says nothing";

    p.width = 0;
    EXPECT_EQ(PlatformWindow_Create(p), nullptr);
    EXPECT_STRNE(PlatformWindow_Error(), "");
}

TEST_F(NullWindowTest, SizesFrameAndScreenToClient) {
    WindowCreateParams p;
    p.width = 640, p.height = 480, p.x = 100, p.y = 50;
    window = PlatformWindow_Create(p);
    int w = 0, h = 0;
    window->GetFrameSize(&w, &h);
    const int frame = platform::GetSystemMetrics(SM_CXFRAME);
    EXPECT_EQ(w, 640 + 2 * frame);
    EXPECT_EQ(h, 480 + 2 * frame + platform::GetSystemMetrics(SM_CYCAPTION));
    window->SetBorderless(true);
    window->GetFrameSize(&w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    int sx = 130, sy = 40;
    window->ScreenToClient(&sx, &sy);
    EXPECT_EQ(sx, 30);
    EXPECT_EQ(sy, -10);
    window->ClientToScreen(&sx, &sy);
    EXPECT_EQ(sx, 130);
    EXPECT_EQ(sy, 40);

    window->SetClientSize(800, 600);
    window->SetClientSize(800, 600); // unchanged: no second WM_SIZE
    const std::vector<WindowMessage> all = Drain();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].message, WM_SIZE);
    EXPECT_EQ(all[0].wParam, SIZE_RESTORED);
    EXPECT_EQ(all[0].lParam, MAKELPARAM(800, 600));
}

TEST_F(NullWindowTest, ShowActivatesAndMinimiseReportsZeroSize) {
    WindowCreateParams p;
    window = PlatformWindow_Create(p);
    window->Show(SW_SHOWDEFAULT);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_TRUE(window->HasFocus());
    EXPECT_EQ(Ids(Drain()), (std::vector<uint32_t>{WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS}));
    window->SetCapture();
    window->Show(SW_MINIMIZE);
    EXPECT_FALSE(window->HasCapture());
    int w = -1, h = -1;
    window->GetClientSize(&w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    const std::vector<WindowMessage> minimised = Drain();
    EXPECT_EQ(Ids(minimised), (std::vector<uint32_t>{WM_SIZE, WM_CAPTURECHANGED, WM_NCACTIVATE, WM_ACTIVATE,
                                                     WM_ACTIVATEAPP, WM_KILLFOCUS}));
    EXPECT_EQ(minimised[0].wParam, SIZE_MINIMIZED);
    EXPECT_EQ(minimised[2].wParam, 0u);
    EXPECT_EQ(minimised[3].wParam, WA_INACTIVE);
    window->Show(SW_RESTORE);
    const std::vector<WindowMessage> restored = Drain();
    ASSERT_FALSE(restored.empty());
    EXPECT_EQ(restored[0].message, WM_SIZE);
    EXPECT_EQ(restored[0].lParam, MAKELPARAM(640, 480));
}

TEST_F(NullWindowTest, FullscreenCoversTheScreenAndComesBack) {
    WindowCreateParams p;
    p.width = 1000, p.height = 700;
    window = PlatformWindow_Create(p);
    window->SetFullscreen(true);
    EXPECT_TRUE(window->IsFullscreen());
    int w = 0, h = 0, x = -1, y = -1;
    window->GetClientSize(&w, &h);
    window->GetPosition(&x, &y);
    EXPECT_EQ(w, 1366);
    EXPECT_EQ(h, 768);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    window->SetFullscreen(false);
    window->GetClientSize(&w, &h);
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 700);
    std::vector<intptr_t> sizes;
    for (const WindowMessage& m : Drain()) {
        if (m.message == WM_SIZE) sizes.push_back(m.lParam);
    }
    EXPECT_EQ(sizes, (std::vector<intptr_t>{MAKELPARAM(1366, 768), MAKELPARAM(1000, 700)}));
}

TEST_F(NullWindowTest, InjectedInputUpdatesTheWindow) {
    WindowCreateParams p;
    window = PlatformWindow_Create(p);
    auto* null = static_cast<NullWindow*>(window);
    null->InjectMessage(WM_SETFOCUS, 0, 0);
    null->InjectMessage(WM_MOUSEMOVE, 0, MAKELPARAM(-3, 40));
    null->InjectMessage(WM_SIZING, 0, 0);
    null->InjectMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(700, 500));
    null->InjectMessage(WM_EXITSIZEMOVE, 0, 0);
    EXPECT_TRUE(window->HasFocus());
    int x = 0, y = 0, w = 0, h = 0;
    EXPECT_TRUE(window->GetCursorPos(&x, &y));
    EXPECT_EQ(x, -3);
    EXPECT_EQ(y, 40);
    window->GetClientSize(&w, &h);
    EXPECT_EQ(w, 700);
    EXPECT_EQ(h, 500);
    EXPECT_EQ(Ids(Drain()),
              (std::vector<uint32_t>{WM_SETFOCUS, WM_MOUSEMOVE, WM_SIZING, WM_SIZE, WM_EXITSIZEMOVE}));
    window->SetCursorPos(10, 20);
    const std::vector<WindowMessage> moved = Drain();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].lParam, MAKELPARAM(10, 20));
}

TEST_F(NullWindowTest, ClipboardAndCursorAreKept) {
    WindowCreateParams p;
    window = PlatformWindow_Create(p);
    EXPECT_EQ(window->GetClipboardText(), "");
    EXPECT_TRUE(window->SetClipboardText("z\xC3\xA9"));
    EXPECT_EQ(window->GetClipboardText(), "z\xC3\xA9");
    EXPECT_EQ(window->Cursor(), WindowCursor::Arrow);
    window->SetCursor(WindowCursor::Hidden);
    EXPECT_EQ(window->Cursor(), WindowCursor::Hidden);
}
