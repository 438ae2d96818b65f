#include "runner/window/window_messages.h"

#include "base/console.h"
#include "draw/window_state.h"
#include "gfx/display.h"
#include "input/input_handlers.h"
#include "io/pause_event.h"
#include "platform/shared_block/shared_block.h"
#include "runner/game_options.h"
#include "runner/host_state.h"
#include "runner/load_game.h"
#include "runner/options.h"
#include "runner/window/main_window.h"

WindowMessageState g_WindowMessageState;
bool g_LogActivation = false;
TouchSlot g_TouchSlots[WINDOW_TOUCH_SLOTS];

namespace {

constexpr intptr_t kMenuCharClose = 0x10000; // WM_MENUCHAR: close the menu, no beep
constexpr uint32_t kAltEnter = 13;           // SC_KEYMENU's lParam for Alt+Enter

void Log(const char* format, int value = 0) {
    if (g_LogActivation) g_pDebugConsole->Output(format, value);
}

bool IsExtended(intptr_t lParam) {
    return (static_cast<uint64_t>(lParam) >> 24) & 1;
}

int ModifierBits() {
    int bits = 0;
    if (platform::GetKeyState(VK_SHIFT) < 0) bits |= INPUT_MOD_SHIFT;
    if (platform::GetKeyState(VK_MENU) < 0) bits |= INPUT_MOD_ALT;
    if (platform::GetKeyState(VK_CONTROL) < 0) bits |= INPUT_MOD_CONTROL;
    return bits;
}

// The left code of a generic Ctrl or Alt plus the extended bit; 0 for any other key.
int SidedCode(int vk, intptr_t lParam) {
    if (vk == VK_CONTROL) return VK_LCONTROL + (IsExtended(lParam) ? 1 : 0);
    if (vk == VK_MENU) return VK_LMENU + (IsExtended(lParam) ? 1 : 0);
    return 0;
}

void KeyDownMessage(uintptr_t wParam, intptr_t lParam) {
    const int vk = static_cast<int>(wParam & 0xFF);
    if (vk == VK_PROCESSKEY || vk == VK_OEM_COPY) return; // 229, 242: keys the input method took
    const bool repeat = KeyLParam_IsRepeat(lParam);
    Runner_KeyDown(vk, repeat);
    if (int sided = SidedCode(vk, lParam)) Runner_KeyDown(sided, repeat);
}

void KeyUpMessage(uintptr_t wParam, intptr_t lParam) {
    const int vk = static_cast<int>(wParam & 0xFF);
    Runner_KeyUp(vk);
    if (int sided = SidedCode(vk, lParam)) Runner_KeyUp(sided);
}

// The button of a mouse-button message (1 left, 2 right, 3 middle, 4 X1, 5 X2); 0 for another.
int ButtonOf(uint32_t message, uintptr_t wParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
        return 1;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP:
        return 2;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_NCMBUTTONUP:
        return 3;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
    case WM_NCXBUTTONUP:
        return GET_XBUTTON_WPARAM(wParam) == XBUTTON2 ? 5 : 4;
    default:
        return 0;
    }
}

bool IsButtonDown(uint32_t message) {
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
           message == WM_XBUTTONDOWN;
}

// Capture follows the buttons held inside the window; a release never takes the count below 0,
// so a button that went down outside the window cannot leave the next press without capture.
void ButtonMessage(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    const int button = ButtonOf(message, wParam);
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    int32_t& count = g_WindowMessageState.captureCount;
    if (IsButtonDown(message)) {
        if (window && !g_Wallpaper) {
            if (count == 0) window->SetCapture();
            ++count;
        }
        Input_MouseDown(button, x, y);
    } else {
        if (window && !g_Wallpaper && count > 0) {
            if (--count == 0) window->ReleaseCapture();
        }
        Input_MouseUp(button, x, y);
    }
}

bool IsButtonMessage(uint32_t message) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONUP:
    case WM_NCMBUTTONUP:
    case WM_NCXBUTTONUP:
        return true;
    default:
        return false;
    }
}

void SizeEvent(uintptr_t wParam, intptr_t lParam) {
    if (!Display_Exists()) return;
    const int32_t width = LOWORD(static_cast<uint64_t>(lParam));
    const int32_t height = HIWORD(static_cast<uint64_t>(lParam));
    // A size the game asked for (window_set_size) is its own: no canvas change.
    const bool requested = g_WindowRequestWidth == width && g_WindowRequestHeight == height;
    if (requested) g_WindowRequestWidth = g_WindowRequestHeight = -1;
    if (Window_GetFullscreen()) {
        if (g_LogActivation) {
            g_pDebugConsole->Output(
                "TX_Size missed setting canvas width height to %d by %d wParam %d User request %d\n", width,
                height, static_cast<int>(wParam), requested ? 1 : 0);
        }
        return;
    }
    if (!(g_GameOptionFlags & WINDOW_OPTION_RESIZABLE) || requested) return;
    if (width != 0 && height != 0) {
        g_CanvasRequestWidth = width;
        g_CanvasRequestHeight = height;
        if (g_LogActivation)
            g_pDebugConsole->Output("TX_Size setting canvas width height to %d by %d\n", width, height);
    } else {
        g_CanvasRequestWidth = g_CanvasRequestHeight = -1;
    }
    g_DisplayResetCountdown = 1;
}

TouchSlot* SlotOfPointer(int32_t pointerId) {
    for (TouchSlot& slot : g_TouchSlots) {
        if (slot.state != 0 && slot.pointerId == pointerId) return &slot;
    }
    return nullptr;
}

// Pointer messages carry screen coordinates; the slots keep client ones.
void PointerMessage(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    window->ScreenToClient(&x, &y);
    const int32_t id = static_cast<int32_t>(GET_POINTERID_WPARAM(wParam));
    if (message == WM_POINTERDOWN) {
        for (int i = 0; i < WINDOW_TOUCH_SLOTS; ++i) {
            TouchSlot& slot = g_TouchSlots[i];
            if (slot.state != 0) continue;
            slot = {TOUCH_DOWN, x, y, id};
            Input_TouchDown(i, x, y);
            return;
        }
        return; // more contacts than slots: the extra one is not tracked
    }
    TouchSlot* slot = SlotOfPointer(id);
    if (!slot) return;
    const int index = static_cast<int>(slot - g_TouchSlots);
    if (message == WM_POINTERUPDATE) {
        *slot = {TOUCH_MOVED, x, y, id};
        Input_TouchMove(index, x, y);
    } else {
        *slot = {0, x, y, -1};
        Input_TouchUp(index, x, y);
    }
}

void ReleaseTouches() {
    for (TouchSlot& slot : g_TouchSlots) slot = {0, slot.x, slot.y, -1};
}

void CloseRequested() {
    g_pErrorConsole->Output("###game_end###254\n");
    platform::PostQuitMessage(0);
}

} // namespace

WindowCursor Runner_GameCursor() {
    return (g_GameOptionFlags & WINDOW_OPTION_SHOW_CURSOR) ? Window_ShownCursor() : WindowCursor::Hidden;
}

void WindowMessages_Reset() {
    g_WindowMessageState = WindowMessageState{};
    g_DisplayResetCountdown = 0;
    g_CanvasRequestWidth = g_CanvasRequestHeight = -1;
    for (TouchSlot& slot : g_TouchSlots) slot = {0, 0, 0, -1};
}

void Runner_KeyDown(int key, bool repeat) {
    Input_KeyDown(key, ModifierBits(), repeat);
}

void Runner_KeyUp(int key) {
    Input_KeyUp(key, ModifierBits());
}

intptr_t Runner_WndProc(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    SharedRunnerBlock& block = *g_pSharedRunnerBlock;
    switch (message) {
    case WM_DESTROY:
        window->PostMessage(WM_QUIT, 0, 0);
        break;
    case WM_SIZE:
        // The block keeps the client size a game change hands on (a minimised window keeps its own).
        if (wParam != SIZE_MINIMIZED && LOWORD(static_cast<uint64_t>(lParam)) != 0) {
            block.clientWidth = LOWORD(static_cast<uint64_t>(lParam));
            block.clientHeight = HIWORD(static_cast<uint64_t>(lParam));
        }
        Runner_ThreadMessage(WM_SIZE, wParam, lParam);
        break;
    case WM_ACTIVATE:
        Runner_ThreadMessage(WM_ACTIVATE, wParam, lParam);
        if (window->IsFullscreen() && !block.borderlessFullscreen) {
            window->Show(LOWORD(wParam) != WA_INACTIVE ? SW_RESTORE : SW_MINIMIZE);
        }
        break;
    case WM_SETFOCUS:
        block.focus = 1;
        Log("WM_SETFOCUS setting focus to true\n");
        break;
    case WM_KILLFOCUS:
        block.focus = 0;
        Log("WM_KILLFOCUS setting focus to false\n");
        Input_ReleaseHeldButtons();
        ReleaseTouches();
        break;
    case WM_CLOSE:
        CloseRequested();
        return 0;
    case WM_ACTIVATEAPP:
        Log(block.focus ? "WM_ACTIVATEAPP when we do already have focus, setting it to %d\n"
                        : "WM_ACTIVATEAPP when we don't have focus, setting it to %d\n",
            wParam != 0);
        Runner_ThreadMessage(WM_ACTIVATEAPP, wParam, lParam);
        block.focus = wParam != 0;
        break;
    case WM_SETCURSOR:
        if (LOWORD(static_cast<uint64_t>(lParam)) == HTCLIENT) {
            window->SetCursor(Runner_GameCursor());
            return 1;
        }
        break;
    case WM_ERASEBKGND:
        return 1;
    case WM_GETMINMAXINFO: {
        int clientWidth = 0, clientHeight = 0, frameWidth = 0, frameHeight = 0;
        window->GetClientSize(&clientWidth, &clientHeight);
        if (clientWidth < 1) break;
        window->GetFrameSize(&frameWidth, &frameHeight);
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        const int32_t extraX = frameWidth - clientWidth, extraY = frameHeight - clientHeight;
        if (block.minWidth > 0) info->ptMinTrackSize.x = block.minWidth + extraX;
        if (block.minHeight > 0) info->ptMinTrackSize.y = block.minHeight + extraY;
        if (block.maxWidth > 0) info->ptMaxTrackSize.x = block.maxWidth + extraX;
        if (block.maxHeight > 0) info->ptMaxTrackSize.y = block.maxHeight + extraY;
        break;
    }
    case WM_NCACTIVATE:
        if (!block.focus && wParam == 1) {
            Log("WM_NCACTIVATE when we don't have focus, forcing focus\n");
            block.focus = 1;
            window->BringToFront();
        } else if (block.focus) {
            Log("WM_NCACTIVATE when we do already have focus\n");
        }
        if (block.fullscreen && !window->IsFullscreen() && !block.borderlessFullscreen) {
            Log("Trying to reset display as we're not in fullscreen but should be\n");
            if (window->IsMinimised()) {
                Log("Restoring minimized window before retrying fullscreen\n");
                window->Show(SW_RESTORE);
            }
            g_DisplayResetCountdown = 1;
        }
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        KeyUpMessage(wParam, lParam);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (message == WM_SYSKEYDOWN && (wParam & 0xFF) == VK_F4) break; // Alt+F4: the system closes
        KeyDownMessage(wParam, lParam);
        return 0;
    case WM_CHAR:
        Runner_ThreadMessage(WM_CHAR, wParam, lParam);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_KEYMENU && static_cast<uint32_t>(lParam) == kAltEnter) {
            // Alt+Enter never opens the menu or beeps, whether or not it may toggle.
            if (g_OptionFullscreenToggle) {
                Log("Toggle fullscreen\n");
                Window_SetFullscreen(!Window_GetFullscreen());
            }
            return 0;
        }
        break;
    case WM_MENUCHAR:
        return kMenuCharClose;
    case WM_MOUSEMOVE:
    case WM_DEVICECHANGE:
        Runner_ThreadMessage(message, wParam, lParam);
        break;
    case WM_MOUSEWHEEL:
        if (GET_WHEEL_DELTA_WPARAM(wParam) != 0) {
            Runner_ThreadMessage(message, wParam, lParam);
            return 0;
        }
        return 1;
    case WM_SIZING:
        g_WindowMessageState.resizing = true;
        return 0;
    case WM_CAPTURECHANGED:
        if (lParam != reinterpret_cast<intptr_t>(window)) g_WindowMessageState.captureCount = 0;
        break;
    case WM_EXITSIZEMOVE:
        g_WindowMessageState.resizing = false;
        return 0;
    case WM_POINTERDOWN:
    case WM_POINTERUPDATE:
    case WM_POINTERUP:
        PointerMessage(window, message, wParam, lParam);
        return 0;
    case WM_IME_NOTIFY:
        if (wParam == IMN_OPENCANDIDATE) Window_SetFullscreen(false);
        break;
    case WM_DPICHANGED:
        if (g_LogActivation) {
            g_pDebugConsole->Output("WM_DPICHANGED  %d %d\n", LOWORD(wParam), HIWORD(wParam));
        }
        break;
    default:
        if (IsButtonMessage(message)) ButtonMessage(window, message, wParam, lParam);
        break;
    }
    return platform::DefWindowProc(window, message, wParam, lParam);
}

void Runner_ThreadMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE && lParam == 0) {
            Log("WM_ACTIVATE called with wParam %d raising pause event\n", static_cast<int>(wParam));
            PauseEvent_Raise();
        } else {
            Log("WM_ACTIVATE called with wParam %d being ignored\n", static_cast<int>(wParam));
        }
        break;
    case WM_CLOSE:
        CloseRequested();
        break;
    case WM_ACTIVATEAPP:
        Input_ClearKeys();
        Input_ClearMouseButton(0);
        break;
    case WM_CHAR:
        Input_Char(static_cast<uint32_t>(wParam));
        break;
    case WM_MOUSEMOVE:
        Input_MouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        break;
    case WM_MOUSEWHEEL: {
        const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
        const float amount = static_cast<float>(delta) / WHEEL_DELTA;
        if (delta > 0) Input_WheelUp(amount);
        if (delta < 0) Input_WheelDown(amount);
        break;
    }
    case WM_DEVICECHANGE:
        // Joystick, gamepad and DirectInput re-enumeration (unless -nodirectinput) join here.
        break;
    case WM_SIZE:
        SizeEvent(wParam, lParam);
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        KeyDownMessage(wParam, lParam);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        KeyUpMessage(wParam, lParam);
        break;
    default:
        if (IsButtonMessage(message)) ButtonMessage(nullptr, message, wParam, lParam);
        break;
    }
}
