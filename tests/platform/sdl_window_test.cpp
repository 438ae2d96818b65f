// The SDL window on a real display (an X server such as Xvfb); skipped where there is none.
#include "platform/window/sdl/sdl_window.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no DISPLAY";
        setenv("SKARROW_WINDOW", "sdl", 1);
        platform::ResetMessageQueue();
    }
    void TearDown() override {
        PlatformWindow_Destroy(window);
        platform::ResetMessageQueue();
    }

    // Pumps until a message satisfies `want` or a second passes.
    template <typename Pred>
    bool WaitFor(Pred want) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        WindowMessage m;
        while (std::chrono::steady_clock::now() < end) {
            while (platform::PeekMessage(&m)) {
                if (want(m)) return true;
            }
            platform::WaitMessage(10);
        }
        return false;
    }

    PlatformWindow* window = nullptr;
};

} // namespace

TEST_F(SdlWindowTest, CreatesResizesAndKeepsItsText) {
    WindowCreateParams p;
    p.width = 320, p.height = 200, p.title = "Skarrow test", p.resizable = true;
    window = PlatformWindow_Create(p);
    ASSERT_NE(window, nullptr) << PlatformWindow_Error();
    EXPECT_STREQ(window->BackendName(), "sdl");
    int w = 0, h = 0;
    window->GetClientSize(&w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(window->Caption(), "Skarrow test");
    window->SetCaption("Made with Torvex");
    EXPECT_EQ(window->Caption(), "Made with Torvex");
    EXPECT_GT(platform::GetSystemMetrics(SM_CXSCREEN), 0);

    window->Show(SW_SHOWDEFAULT);
    window->SetClientSize(400, 300);
    EXPECT_TRUE(WaitFor([&](const WindowMessage& m) {
        return m.window == window && m.message == WM_SIZE && m.lParam == MAKELPARAM(400, 300);
    }));

    EXPECT_TRUE(window->SetClipboardText("clip \xC3\xA9"));
    EXPECT_EQ(window->GetClipboardText(), "clip \xC3\xA9");
    window->SetCursor(WindowCursor::IBeam);
    window->SetCursor(WindowCursor::Hidden);
    window->SetCursor(WindowCursor::Arrow);
}

TEST_F(SdlWindowTest, PostedMessagesMixWithSystemInput) {
    WindowCreateParams p;
    window = PlatformWindow_Create(p);
    ASSERT_NE(window, nullptr) << PlatformWindow_Error();
    platform::PostQuitMessage(0);
    EXPECT_TRUE(WaitFor([](const WindowMessage& m) { return m.message == WM_QUIT; }));
}

// Closing the last window closes SDL's X display, on which Mesa's GLX unloads its driver and orphans
// the blocks the driver keeps for the process; the driver has to stay loaded.
TEST_F(SdlWindowTest, TheGlDriverStaysLoadedAfterTheLastWindowCloses) {
    window = PlatformWindow_Create(WindowCreateParams{});
    ASSERT_NE(window, nullptr) << PlatformWindow_Error();
    const std::vector<std::string> drivers = SdlWindow_LoadedGlDrivers();
    if (drivers.empty()) GTEST_SKIP() << "no Mesa GL driver in use";
    PlatformWindow_Destroy(window);
    window = nullptr;
    EXPECT_EQ(SdlWindow_LoadedGlDrivers(), drivers);
}
