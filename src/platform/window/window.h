// The window layer: one top-level window, the thread's message queue and the keyboard state,
// shaped after the Windows interfaces the runner's window code was written against.
//
// Backends (one concrete PlatformWindow each):
//  - sdl/:  an SDL2 window (created with OpenGL support for the renderer); SDL events arrive as
//           window messages.
//  - null/: an offscreen window that keeps its sizes and whose input is injected by the caller
//           (tests, or a run without a display).
// PlatformWindow_Create picks one: SKARROW_WINDOW=null or =sdl forces it; otherwise SDL when
// DISPLAY or WAYLAND_DISPLAY is set and SDL's video starts, else null.
//
// The message queue (one, like a Windows thread's): platform::PeekMessage takes the oldest
// message; input from the system is appended when the queue runs dry, after what was posted
// before. Messages are delivered in the order queued, WM_QUIT included (the runner stops draining
// at WM_QUIT, so what follows it stays queued). PostMessage is safe from any thread; everything
// else belongs to the thread that created the window.
//
// Characters: the backend queues WM_CHAR (UTF-16 code units; a character above U+FFFF comes as a
// surrogate pair) right after the key-down that typed it, and the control characters Windows'
// TranslateMessage would make (Backspace 8, Tab 9, Enter 13, Escape 27, Ctrl+letter 1..26). With
// only the left Alt held, characters come as WM_SYSCHAR (Alt+Enter gives WM_SYSCHAR 13, which
// DefWindowProc turns into WM_SYSCOMMAND SC_KEYMENU with lParam 13). No TranslateMessage step.
//
// Key state (GetKeyState): changes as key and button messages are taken from the queue, as on
// Windows; GetAsyncKeyState changes as soon as the backend sees the input.
//
// What else the SDL backend delivers, as Windows would:
//  - WM_SETCURSOR (HTCLIENT, WM_MOUSEMOVE) before each WM_MOUSEMOVE inside the client area while
//    the capture is not held; mouse messages carry MK_* flags and signed client coordinates;
//    WM_MOUSEWHEEL / WM_MOUSEHWHEEL and the WM_POINTER* messages carry screen coordinates.
//  - Gaining the focus: WM_ACTIVATEAPP 1, WM_NCACTIVATE 1, WM_ACTIVATE WA_ACTIVE, WM_SETFOCUS;
//    losing it: WM_CAPTURECHANGED (when the capture was held), WM_NCACTIVATE 0, WM_ACTIVATE
//    WA_INACTIVE (lParam 0: another program's window), WM_ACTIVATEAPP 0, WM_KILLFOCUS. The null
//    window queues the same when shown, brought to the front, minimised or hidden.
//  - A resize the program did not ask for (the user dragging the frame): WM_ENTERSIZEMOVE, then
//    WM_SIZING (wParam and lParam 0: no drag rectangle) before each WM_SIZE, and WM_EXITSIZEMOVE
//    at the end of the pump pass, since SDL does not tell when a drag ends.
//  - WM_GETMINMAXINFO is sent to a resizable window's procedure on every pump, and the track
//    sizes it fills (above 0) become the window's size limits.
//  - WM_DEVICECHANGE (DBT_DEVNODES_CHANGED) when a joystick is added or removed (once the
//    gamepad layer has started SDL's joystick support); WM_DPICHANGED (wParam x and y dpi) when
//    the window moves to a display of another dpi; WM_CLOSE from the close button.
#pragma once

#include "platform/window/messages.h"
#include "platform/window/virtual_keys.h"

#include <cstdint>
#include <string>

class PlatformWindow;

// The window procedure (Windows' WNDPROC). Dispatch and sent messages call it.
using WindowProc = intptr_t (*)(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

struct WindowMessage {
    PlatformWindow* window; // null: a thread message (posted without a window, or PostQuitMessage)
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

// The cursor shapes of the cursor built-ins, and Hidden (no cursor over the client area).
enum class WindowCursor : uint8_t {
    Arrow,
    Cross,
    IBeam,
    SizeNESW,
    SizeNS,
    SizeNWSE,
    SizeWE,
    UpArrow,
    Wait,
    Hand,
    No,
    AppStarting,
    Help,
    SizeAll,
    Hidden,
};

inline constexpr int kWindowPosCentred = INT32_MIN; // x or y: centre on the screen

// A display (monitor) of the desktop: its rectangle in desktop pixels and its refresh rate in hertz
// (0 when it is not known).
struct WindowDisplay {
    int x = 0, y = 0, width = 0, height = 0;
    int refreshRate = 0;
};

struct WindowCreateParams {
    int width = 640; // client size in pixels
    int height = 480;
    std::string title; // UTF-8
    bool resizable = false;
    bool borderless = false;   // no caption or frame
    bool fullscreen = false;   // frameless, covering the screen
    int x = kWindowPosCentred; // client area's top-left on the screen
    int y = kWindowPosCentred;
    bool visible = false; // false: created hidden until Show
    WindowProc proc = nullptr;
};

class PlatformWindow {
public:
    PlatformWindow(const PlatformWindow&) = delete;
    PlatformWindow& operator=(const PlatformWindow&) = delete;

    virtual const char* BackendName() const = 0; // "sdl" or "null"
    // The backend's own window (an SDL_Window for "sdl", whose GL context the GPU makes); null for
    // a window that nothing can draw into.
    virtual void* NativeHandle() const { return nullptr; }

    WindowProc Proc() const { return proc_; }
    void SetProc(WindowProc proc) { proc_ = proc; }
    // Calls the procedure now (Windows' SendMessage); 0 when there is none.
    intptr_t SendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

    // SW_HIDE, SW_SHOW, SW_SHOWNORMAL, SW_SHOWDEFAULT, SW_MINIMIZE, SW_SHOWMINIMIZED, SW_MAXIMIZE,
    // SW_RESTORE, SW_SHOWNOACTIVATE.
    virtual void Show(int showCommand) = 0;
    virtual bool IsVisible() const = 0;
    virtual bool IsMinimised() const = 0;
    virtual bool IsMaximised() const = 0;
    virtual void BringToFront() = 0; // raise and take the keyboard focus
    virtual void SetTopmost(bool topmost) = 0;

    virtual void SetCaption(const std::string& utf8) = 0;
    virtual std::string Caption() const = 0;

    // Sizes and positions in pixels; positions on the screen are of the client area's corner.
    virtual void GetClientSize(int* width, int* height) const = 0;
    virtual void SetClientSize(int width, int height) = 0;        // WM_SIZE follows through the queue
    virtual void GetFrameSize(int* width, int* height) const = 0; // client plus decorations
    virtual void GetPosition(int* x, int* y) const = 0;
    virtual void SetPosition(int x, int y) = 0;
    virtual void GetScreenSize(int* width, int* height) const = 0; // the display showing the window
    void ScreenToClient(int* x, int* y) const;
    void ClientToScreen(int* x, int* y) const;

    // The desktop's displays, and the one holding the window's centre (else the nearest; -1 when
    // there is none).
    virtual int DisplayCount() const = 0;
    virtual bool GetDisplay(int index, WindowDisplay* out) const = 0;
    int DisplayOfCentre() const;

    virtual void SetResizable(bool resizable) = 0;
    virtual void SetBorderless(bool borderless) = 0;
    virtual void SetFullscreen(bool fullscreen) = 0;
    virtual bool IsFullscreen() const = 0;
    // How full screen covers the display: exclusive takes the display's mode, otherwise the window
    // covers the desktop without changing it (the default). Applies now when full screen.
    virtual void SetExclusiveFullscreen(bool exclusive) = 0;
    virtual bool IsExclusiveFullscreen() const = 0;

    virtual bool HasFocus() const = 0;

    // Mouse capture: while held, button and move messages keep coming when the pointer leaves the
    // client area. Release sends WM_CAPTURECHANGED (lParam 0: no window takes it) when it was held.
    void SetCapture();
    void ReleaseCapture();
    bool HasCapture() const { return capture_; }

    void SetCursor(WindowCursor cursor);
    WindowCursor Cursor() const { return cursor_; }
    // The pointer's position in client coordinates now; false when it is not known.
    virtual bool GetCursorPos(int* x, int* y) const = 0;
    virtual void SetCursorPos(int x, int y) = 0;

    virtual std::string GetClipboardText() const = 0; // UTF-8; empty when none
    virtual bool SetClipboardText(const std::string& utf8) = 0;

protected:
    explicit PlatformWindow(WindowProc proc) : proc_(proc) {}
    virtual ~PlatformWindow() = default;
    // Drops the capture without sending WM_CAPTURECHANGED (the backend queues it in order).
    void LoseCapture();
    virtual void NativeCapture(bool on) = 0;
    virtual void NativeCursor(WindowCursor cursor) = 0;
    virtual void NativeDestroy() = 0;
    friend void PlatformWindow_Destroy(PlatformWindow* window);

private:
    WindowProc proc_;
    bool capture_ = false;
    WindowCursor cursor_ = WindowCursor::Arrow;
};

// Creates the window with the backend chosen as above; null on failure (PlatformWindow_Error says
// why). The window lives until PlatformWindow_Destroy.
PlatformWindow* PlatformWindow_Create(const WindowCreateParams& params);
// Sends WM_DESTROY to the procedure, closes the window, drops its queued messages and frees it.
void PlatformWindow_Destroy(PlatformWindow* window);
const char* PlatformWindow_Error();
// The backend PlatformWindow_Create would pick now: "sdl" or "null".
const char* PlatformWindow_ChooseBackend();

namespace platform {

// Takes the oldest message (PeekMessage with PM_REMOVE); false when none is waiting.
bool PeekMessage(WindowMessage* out);
// Waits up to timeoutMs for a message to be waiting; true when one is.
bool WaitMessage(uint32_t timeoutMs);
// Queues a message; window null makes it a thread message. Safe from any thread.
void PostMessage(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Queues WM_QUIT (window null, wParam = exit code).
void PostQuitMessage(int exitCode);
// Calls the message's window procedure; 0 for a thread message or a window without one.
intptr_t DispatchMessage(const WindowMessage& msg);
// The default handling of a message the procedure did not take:
//  WM_SYSKEYDOWN VK_F4 with Alt -> sends WM_SYSCOMMAND SC_CLOSE; WM_SYSCHAR c -> sends
//  WM_SYSCOMMAND SC_KEYMENU with lParam c; WM_SYSCOMMAND SC_CLOSE -> sends WM_CLOSE, SC_MINIMIZE /
//  SC_MAXIMIZE / SC_RESTORE -> shows the window so; WM_CLOSE -> PlatformWindow_Destroy;
//  WM_ERASEBKGND and WM_NCACTIVATE -> 1; anything else -> 0.
intptr_t DefWindowProc(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Empties the queue and the key state (between tests, or after a game switch).
void ResetMessageQueue();

// Key state of a virtual key (0..255) as Windows reports it: negative (bit 15) while held, bit 0
// when toggled (Caps Lock, Num Lock and Scroll Lock on; for other keys it flips on each press).
// VK_SHIFT, VK_CONTROL and VK_MENU are held when either hand's key is; the mouse buttons
// VK_LBUTTON..VK_XBUTTON2 are tracked too.
int16_t GetKeyState(int vk);
int16_t GetAsyncKeyState(int vk);

// SM_CXSCREEN/SM_CYSCREEN of the chosen backend's primary display; the frame and icon metrics are
// fixed at Windows' 96-dpi values so that window layout computed from them stays deterministic.
int GetSystemMetrics(int index);

} // namespace platform
