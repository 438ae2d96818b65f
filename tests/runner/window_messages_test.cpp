#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/window_state.h"
#include "input/input_handlers.h"
#include "runner_window_fixture.h"

namespace {

class WindowMessagesTest : public RunnerWindowTest {};

intptr_t KeyLParam(bool extended, bool repeat = false, uint32_t scan = 0) {
    return KeyMessageLParam(scan, extended, false, repeat, false);
}
intptr_t KeyUpLParam(bool extended, uint32_t scan = 0) {
    return KeyMessageLParam(scan, extended, false, true, true);
}

// [SECTION] Keys and text

TEST_F(WindowMessagesTest, KeysReachTheInputLayerAsVirtualKeyCodes) {
    StartRunner();
    ShowAndFocus();
    struct Case {
        const char* what;
        uint32_t down, up; // messages
        int vk;
        bool extended;
        uint32_t scan;
        std::vector<int> held; // codes held after the key-down (and released after the key-up)
        int lastKey;
    };
    const Case cases[] = {
        {"letter", WM_KEYDOWN, WM_KEYUP, 'A', false, 0x1E, {'A'}, 'A'},
        {"left Ctrl", WM_KEYDOWN, WM_KEYUP, VK_CONTROL, false, 0x1D, {VK_CONTROL, VK_LCONTROL}, VK_LCONTROL},
        {"right Ctrl", WM_KEYDOWN, WM_KEYUP, VK_CONTROL, true, 0x1D, {VK_CONTROL, VK_RCONTROL}, VK_RCONTROL},
        {"left Alt", WM_SYSKEYDOWN, WM_SYSKEYUP, VK_MENU, false, 0x38, {VK_MENU, VK_LMENU}, VK_LMENU},
        {"right Alt", WM_SYSKEYDOWN, WM_SYSKEYUP, VK_MENU, true, 0x38, {VK_MENU, VK_RMENU}, VK_RMENU},
        {"right Shift, from the key state",
         WM_KEYDOWN,
         WM_KEYUP,
         VK_SHIFT,
         false,
         SCAN_RSHIFT,
         {VK_SHIFT, VK_RSHIFT},
         VK_SHIFT},
        {"left Shift", WM_KEYDOWN, WM_KEYUP, VK_SHIFT, false, SCAN_LSHIFT, {VK_SHIFT, VK_LSHIFT}, VK_SHIFT},
        {"extended arrow", WM_KEYDOWN, WM_KEYUP, VK_LEFT, true, 0x4B, {VK_LEFT}, VK_LEFT},
    };
    for (const Case& c : cases) {
        Window()->InjectMessage(c.down, c.vk, KeyLParam(c.extended, false, c.scan));
        Deliver();
        std::vector<int> held, pressed;
        for (int k = 0; k < IO_KEY_COUNT; ++k) {
            if (IO_KeyDown(k)) held.push_back(k);
            if (IO_KeyPressed(k)) pressed.push_back(k);
        }
        EXPECT_EQ(held, c.held) << c.what;
        EXPECT_EQ(pressed, c.held) << c.what;
        EXPECT_EQ(IO_GetLastKey(), c.lastKey) << c.what;

        Window()->InjectMessage(c.up, c.vk, KeyUpLParam(c.extended, c.scan));
        Deliver();
        for (int k : c.held) {
            EXPECT_FALSE(IO_KeyDown(k)) << c.what << " " << k;
            EXPECT_TRUE(IO_KeyReleased(k)) << c.what << " " << k;
        }
        IO_StartFrame(); // the released flags last one frame
        for (int k : c.held) EXPECT_FALSE(IO_KeyReleased(k)) << c.what << " " << k;
    }
}

TEST_F(WindowMessagesTest, RepeatsIgnoredKeysAndThreadMessages) {
    StartRunner();
    ShowAndFocus();
    Window()->InjectMessage(WM_KEYDOWN, 'B', KeyLParam(false));
    Deliver();
    EXPECT_TRUE(IO_KeyPressed('B'));
    // An auto-repeat keeps the key held without pressing it again.
    Window()->InjectMessage(WM_KEYDOWN, 'B', KeyLParam(false, true));
    Deliver();
    EXPECT_TRUE(IO_KeyDown('B'));
    EXPECT_FALSE(IO_KeyPressed('B'));
    // The input method's keys 229 and 242 never reach the input layer.
    Window()->InjectMessage(WM_KEYDOWN, VK_PROCESSKEY, KeyLParam(false));
    Window()->InjectMessage(WM_KEYDOWN, VK_OEM_COPY, KeyLParam(false));
    Deliver();
    EXPECT_FALSE(IO_KeyDown(VK_PROCESSKEY));
    EXPECT_FALSE(IO_KeyDown(VK_OEM_COPY));
    EXPECT_EQ(IO_GetLastKey(), 'B');
    // A key posted without a window takes the same path.
    platform::PostMessage(nullptr, WM_KEYDOWN, 'C', KeyLParam(false));
    Deliver();
    EXPECT_TRUE(IO_KeyPressed('C'));
    EXPECT_EQ(IO_GetCurrentKey(), 'C');
    Window()->InjectMessage(WM_KEYUP, 'C', KeyUpLParam(false));
    Deliver();
    EXPECT_EQ(IO_GetCurrentKey(), 'B'); // back to the key still held
}

TEST_F(WindowMessagesTest, CharactersBuildTheKeyboardString) {
    StartRunner();
    ShowAndFocus();
    for (uint32_t unit : {uint32_t{'h'}, uint32_t{'x'}, 8u, uint32_t{'i'}, 27u, 0xD83Du, 0xDE00u})
        Window()->InjectMessage(WM_CHAR, unit, 1);
    Deliver();
    EXPECT_STREQ(IO_GetKeyboardString(), "hi\xF0\x9F\x98\x80"); // a surrogate pair is one character
    EXPECT_EQ(IO_GetLastChar(), 0x1F600);
    Window()->InjectMessage(WM_CHAR, 27, 1); // a control character changes only the last character
    Deliver();
    EXPECT_STREQ(IO_GetKeyboardString(), "hi\xF0\x9F\x98\x80");
    EXPECT_EQ(IO_GetLastChar(), 27);
}

// [SECTION] Mouse

TEST_F(WindowMessagesTest, ButtonsCaptureTheMouseWhileHeld) {
    StartRunner();
    ShowAndFocus();
    NullWindow* w = Window();
    w->InjectMessage(WM_MOUSEMOVE, 0, MAKELPARAM(-5, 30)); // captured, left of the client area
    w->InjectMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
    w->InjectMessage(WM_XBUTTONDOWN, MAKEWPARAM(MK_LBUTTON | MK_XBUTTON2, XBUTTON2), MAKELPARAM(10, 20));
    Deliver();
    EXPECT_TRUE(w->HasCapture());
    EXPECT_EQ(g_WindowMessageState.captureCount, 2);
    EXPECT_TRUE(IO_MouseButtonPressed(1, 0));
    EXPECT_TRUE(IO_MouseButtonPressed(5, 0));
    EXPECT_EQ(IO_GetMouseButton(0), 5);
    EXPECT_EQ(IO_GetDeviceX(0), -5);
    EXPECT_EQ(IO_GetDeviceY(0), 30);

    w->InjectMessage(WM_XBUTTONUP, MAKEWPARAM(MK_LBUTTON, XBUTTON2), MAKELPARAM(10, 20));
    Deliver();
    EXPECT_TRUE(w->HasCapture());
    EXPECT_TRUE(IO_MouseButtonReleased(5, 0));
    w->InjectMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 20));
    Deliver();
    EXPECT_FALSE(w->HasCapture());
    EXPECT_EQ(g_WindowMessageState.captureCount, 0);

    // A release whose press was outside the window leaves the count at 0, so the next press
    // still captures.
    w->InjectMessage(WM_NCRBUTTONUP, 0, MAKELPARAM(900, 5));
    Deliver();
    EXPECT_EQ(g_WindowMessageState.captureCount, 0);
    w->InjectMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(1, 1));
    Deliver();
    EXPECT_TRUE(w->HasCapture());
    EXPECT_TRUE(IO_MouseButtonDown(2, 0));
}

TEST_F(WindowMessagesTest, WheelNotches) {
    StartRunner();
    ShowAndFocus();
    EXPECT_EQ(Window()->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 0), 0);
    IO_StartFrame();
    EXPECT_TRUE(IO_WheelUp(0));
    EXPECT_FALSE(IO_WheelDown(0));
    EXPECT_FLOAT_EQ(IO_GetWheelAmountY(0), 2.0f);
    EXPECT_EQ(Window()->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0), 0);
    IO_StartFrame();
    EXPECT_TRUE(IO_WheelDown(0));
    EXPECT_FLOAT_EQ(IO_GetWheelAmountY(0), -1.0f);
    EXPECT_EQ(Window()->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 0), 0), 1); // no turn: not taken
    IO_StartFrame();
    EXPECT_FALSE(IO_WheelUp(0) || IO_WheelDown(0));
}

TEST_F(WindowMessagesTest, LosingTheFocusReleasesHeldButtons) {
    StartRunner();
    ShowAndFocus();
    // The focus message alone: the held button goes up as a release.
    Window()->InjectMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
    Deliver();
    ASSERT_TRUE(IO_MouseButtonDown(1, 0));
    Window()->InjectMessage(WM_KILLFOCUS, 0, 0);
    Deliver();
    EXPECT_FALSE(IO_MouseButtonDown(1, 0));
    EXPECT_TRUE(IO_MouseButtonReleased(1, 0));
    EXPECT_FALSE(g_pSharedRunnerBlock->focus);

    // The whole deactivation of a window that is minimised: nothing stays held, the capture goes,
    // and the pause event is raised for the next frame.
    ShowAndFocus();
    Window()->InjectMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(3, 4));
    Window()->InjectMessage(WM_KEYDOWN, 'Q', KeyLParam(false));
    Deliver();
    ASSERT_TRUE(Window()->HasCapture());
    Window()->Show(SW_MINIMIZE);
    Deliver();
    EXPECT_FALSE(IO_MouseButtonDown(2, 0));
    EXPECT_FALSE(IO_KeyDown('Q'));
    EXPECT_FALSE(Window()->HasCapture());
    EXPECT_EQ(g_WindowMessageState.captureCount, 0);
    Console().clear();
    Turn();
    EXPECT_TRUE(PauseEvent_IsRegistered());
    EXPECT_NE(Console().find("Pause event has been registered for this frame\n"), std::string::npos);
    Turn();
    EXPECT_FALSE(PauseEvent_IsRegistered());
    EXPECT_NE(Console().find("Pause event has been unregistered\n"), std::string::npos);
}

TEST_F(WindowMessagesTest, TouchContactsTakeFreeSlots) {
    StartRunner();
    ShowAndFocus();
    int x = 0, y = 0;
    Window()->GetPosition(&x, &y); // pointer messages carry screen coordinates
    Window()->InjectMessage(WM_POINTERDOWN, MAKEWPARAM(7, 0), MAKELPARAM(x + 10, y + 11));
    Window()->InjectMessage(WM_POINTERDOWN, MAKEWPARAM(8, 0), MAKELPARAM(x + 20, y + 21));
    Window()->InjectMessage(WM_POINTERUPDATE, MAKEWPARAM(8, 0), MAKELPARAM(x + 25, y + 26));
    Deliver();
    EXPECT_EQ(g_TouchSlots[0].pointerId, 7);
    EXPECT_EQ(g_TouchSlots[1].state, TOUCH_MOVED);
    EXPECT_TRUE(IO_MouseButtonDown(1, 1));
    EXPECT_EQ(IO_GetDeviceX(1), 25);
    EXPECT_EQ(IO_GetDeviceY(1), 26);
    Window()->InjectMessage(WM_POINTERUP, MAKEWPARAM(7, 0), MAKELPARAM(x + 10, y + 11));
    Deliver();
    EXPECT_EQ(g_TouchSlots[0].pointerId, -1);
    EXPECT_TRUE(IO_MouseButtonReleased(1, 0));
    // A new contact takes the first free slot again.
    Window()->InjectMessage(WM_POINTERDOWN, MAKEWPARAM(9, 0), MAKELPARAM(x, y));
    Deliver();
    EXPECT_EQ(g_TouchSlots[0].pointerId, 9);
}

// [SECTION] Closing, resizing, full screen

TEST_F(WindowMessagesTest, CloseAndAltF4AskToQuit) {
    StartRunner();
    ShowAndFocus();
    struct Case {
        const char* what;
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    const Case cases[] = {
        {"close button", WM_CLOSE, 0, 0},
        {"Alt+F4", WM_SYSKEYDOWN, VK_F4, KeyMessageLParam(0x3E, false, true, false, false)},
        {"thread close", 0, 0, 0},
    };
    for (const Case& c : cases) {
        Console().clear();
        g_Running = true;
        g_QuitSeen = false;
        if (c.message) {
            Window()->InjectMessage(c.message, c.wParam, c.lParam);
        } else {
            platform::PostMessage(nullptr, WM_CLOSE, 0, 0);
        }
        Runner_ProcessMessages();
        EXPECT_FALSE(g_Running) << c.what;
        EXPECT_TRUE(g_QuitSeen) << c.what;
        EXPECT_EQ(Console(), "###game_end###254\n") << c.what;
        EXPECT_NE(MainWindow_Get(), nullptr) << c.what;
    }
}

TEST_F(WindowMessagesTest, ResizeAsksForOneDisplayReset) {
    struct Case {
        const char* what;
        uint32_t flags;
        uintptr_t kind;
        int width, height;
        bool requested; // the game asked for this size
        int32_t countdown, canvasWidth, canvasHeight;
    };
    const Case cases[] = {
        {"resizable window dragged", WINDOW_OPTION_RESIZABLE, SIZE_RESTORED, 800, 600, false, 1, 800, 600},
        {"minimised", WINDOW_OPTION_RESIZABLE, SIZE_MINIMIZED, 0, 0, false, 1, -1, -1},
        {"fixed-size window", 0, SIZE_RESTORED, 800, 600, false, 0, -1, -1},
        {"the game's own size", WINDOW_OPTION_RESIZABLE, SIZE_RESTORED, 800, 600, true, 0, -1, -1},
    };
    for (const Case& c : cases) {
        StartRunner(c.flags);
        ShowAndFocus();
        if (c.requested) g_WindowRequestWidth = c.width, g_WindowRequestHeight = c.height;
        Window()->InjectMessage(WM_SIZE, c.kind, MAKELPARAM(c.width, c.height));
        Runner_ProcessMessages();
        EXPECT_EQ(g_DisplayResetCountdown, c.countdown) << c.what;
        EXPECT_EQ(g_CanvasRequestWidth, c.canvasWidth) << c.what;
        EXPECT_EQ(g_CanvasRequestHeight, c.canvasHeight) << c.what;
        const int resets = Graphics_ResetCount();
        Turn();
        EXPECT_EQ(Graphics_ResetCount(), resets + c.countdown) << c.what;
        EXPECT_EQ(g_DisplayResetCountdown, 0) << c.what;
        TearDown();
        SetUp();
    }
}

TEST_F(WindowMessagesTest, AltEnterTogglesFullScreenOnlyWhenTheOptionAllows) {
    StartRunner();
    ShowAndFocus();
    // Alt+Enter as the window delivers it: the system key-down, then the system character that
    // the default handling turns into SC_KEYMENU with 13.
    const intptr_t altEnter = KeyMessageLParam(0x1C, false, true, false, false);
    for (bool toggle : {false, true}) {
        g_OptionFullscreenToggle = toggle;
        Window()->InjectMessage(WM_SYSKEYDOWN, VK_RETURN, altEnter);
        Window()->InjectMessage(WM_SYSCHAR, 13, altEnter);
        Runner_ProcessMessages();
        // Exclusive full screen is the display reset's to switch: the next frame does it.
        EXPECT_EQ(Window_GetFullscreen(), toggle);
        Turn();
        EXPECT_EQ(Window()->IsFullscreen(), toggle);
        // Taken either way: no menu, no beep.
        EXPECT_EQ(Window()->SendMessage(WM_SYSCOMMAND, SC_KEYMENU, 13), 0);
        Turn();
        EXPECT_FALSE(Window()->IsFullscreen()); // toggled back, or never toggled
        Window_SetFullscreen(false);
        Turn();
    }
    EXPECT_EQ(Window()->SendMessage(WM_MENUCHAR, 'x', 0), 0x10000);
}

TEST_F(WindowMessagesTest, CursorAndTrackingLimits) {
    StartRunner(WINDOW_OPTION_SHOW_CURSOR | WINDOW_OPTION_RESIZABLE);
    EXPECT_EQ(Window()->Cursor(), WindowCursor::Arrow);
    Window_SetCursor(-1); // the script hides it
    EXPECT_EQ(Window()->SendMessage(WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), 1);
    EXPECT_EQ(Window()->Cursor(), WindowCursor::Hidden);

    g_pSharedRunnerBlock->minWidth = 320;
    g_pSharedRunnerBlock->maxHeight = 700;
    MINMAXINFO info{};
    Window()->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<intptr_t>(&info));
    int cw = 0, ch = 0, fw = 0, fh = 0;
    Window()->GetClientSize(&cw, &ch);
    Window()->GetFrameSize(&fw, &fh);
    EXPECT_EQ(info.ptMinTrackSize.x, 320 + fw - cw);
    EXPECT_EQ(info.ptMaxTrackSize.y, 700 + fh - ch);
    EXPECT_EQ(info.ptMinTrackSize.y, 0);
    EXPECT_EQ(info.ptMaxTrackSize.x, 0);
}

// [SECTION] Window size and placement

TEST(WindowLayout, ShrinksToTheScreenAndCentres) {
    struct Case {
        const char* what;
        int32_t width, height, screenWidth, screenHeight;
        uint32_t flags;
        int32_t clientWidth, clientHeight;
    };
    const Case cases[] = {
        // 1366 wide, height 1080 x 1366 / 1920 = 768; then 768 - 31 = 737 high, width 1366 x 737 / 768.
        {"keep aspect", 1920, 1080, 1366, 768, WINDOW_OPTION_KEEP_ASPECT, 1310, 737},
        {"without keep aspect", 1920, 1080, 1366, 768, 0, 1366, 737},
        {"borderless has no caption", 1920, 1080, 1366, 768,
         WINDOW_OPTION_KEEP_ASPECT | WINDOW_OPTION_BORDERLESS, 1366, 768},
        {"fits", 640, 480, 1366, 768, WINDOW_OPTION_KEEP_ASPECT, 640, 480},
        {"too tall only", 800, 1200, 1920, 1080, WINDOW_OPTION_KEEP_ASPECT, 699, 1049},
    };
    for (const Case& c : cases) {
        const WindowLayout l =
            Runner_LayoutWindow({c.width, c.height, c.screenWidth, c.screenHeight, c.flags, false, 23, 4, 4});
        EXPECT_EQ(l.clientWidth, c.clientWidth) << c.what;
        EXPECT_EQ(l.clientHeight, c.clientHeight) << c.what;
        // The frame is centred on the screen and the client area sits inside its decorations.
        EXPECT_EQ(l.frameX, (c.screenWidth - l.frameWidth) / 2) << c.what;
        EXPECT_EQ(l.frameY, (c.screenHeight - l.frameHeight) / 2) << c.what;
        const bool borderless = c.flags & WINDOW_OPTION_BORDERLESS;
        EXPECT_EQ(l.frameHeight - l.clientHeight, borderless ? 0 : 31) << c.what;
        EXPECT_EQ(l.clientX - l.frameX, borderless ? 0 : 4) << c.what;
        EXPECT_EQ(l.clientY - l.frameY, borderless ? 0 : 27) << c.what;
    }
}

TEST_F(WindowMessagesTest, TheWindowIsMadeAtTheLaidOutSize) {
    NullWindow_SetScreenSize(1366, 768);
    StartRunner(WINDOW_OPTION_KEEP_ASPECT | WINDOW_OPTION_RESIZABLE, 1920, 1080);
    int width = 0, height = 0, x = 0, y = 0;
    Window()->GetClientSize(&width, &height);
    Window()->GetPosition(&x, &y);
    EXPECT_EQ(width, 1310);
    EXPECT_EQ(height, 737);
    EXPECT_EQ(x, (1366 - 1318) / 2 + 4);
    EXPECT_EQ(y, 27);
    EXPECT_TRUE(Window()->IsResizable());
    EXPECT_EQ(Window()->Caption(), "Made with Torvex");
    EXPECT_EQ(g_pSharedRunnerBlock->clientWidth, 1310);
    EXPECT_EQ(g_pSharedRunnerBlock->windowHeight, 768);
}

} // namespace
