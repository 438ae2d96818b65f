#include "draw/window_state.h"

#include <algorithm>
#include <cstdlib>

#include "base/console.h"
#include "gfx/display.h"
#include "gfx/display_hooks.h"
#include "gfx/main_window_state.h"
#include "platform/shared_block/shared_block.h"
#include "platform/window/window.h"
#include "world/frame_timing.h"

WindowGlobals g_Window;

namespace {

constexpr int32_t kLockSettleUpdates = 10;
constexpr int32_t kErrorInvalidWindowHandle = 1400; // what GetClientRect reports without a window

std::string g_Caption;
WindowCursor g_ShownCursor = WindowCursor::Arrow;

SharedRunnerBlock& Block() {
    return *g_pSharedRunnerBlock;
}

bool IsBorderless(uint32_t style) {
    return (style & WS_POPUP) != 0;
}

// The decorations a style puts around the client area (the system's frame metrics).
void StyleInsets(uint32_t style, int* side, int* top) {
    if (IsBorderless(style)) {
        *side = *top = 0;
        return;
    }
    *side = platform::GetSystemMetrics(SM_CXFRAME);
    *top = platform::GetSystemMetrics(SM_CYFRAME) + platform::GetSystemMetrics(SM_CYCAPTION);
}

// The window's own decorations now: frame width beside the client area, and above it.
void WindowInsets(PlatformWindow* window, int* side, int* top) {
    int frameWidth = 0, frameHeight = 0, clientWidth = 0, clientHeight = 0;
    window->GetFrameSize(&frameWidth, &frameHeight);
    window->GetClientSize(&clientWidth, &clientHeight);
    *side = std::max(0, (frameWidth - clientWidth) / 2);
    *top = std::max(0, frameHeight - clientHeight - *side);
}

void ApplyStyle(PlatformWindow* window, uint32_t style) {
    window->SetBorderless(IsBorderless(style));
    if (!IsBorderless(style)) window->SetResizable((style & WS_THICKFRAME) != 0);
}

// Gives the window a style and places it: a borderless window keeps its client area where it is;
// a framed one keeps its frame's top-left corner and grows the client area by the frame. The
// display reset is asked for, as the swap chain follows the window.
void RestyleAndPlace(PlatformWindow* window, uint32_t style, int32_t width, int32_t height) {
    int side = 0, top = 0, x = 0, y = 0;
    WindowInsets(window, &side, &top);
    window->GetPosition(&x, &y);
    g_DisplayResetCountdown = 1;
    if (!IsBorderless(style)) {
        const int frameX = x - side, frameY = y - top;
        int newSide = 0, newTop = 0;
        StyleInsets(style, &newSide, &newTop);
        x = frameX + newSide, y = frameY + newTop;
    }
    ApplyStyle(window, style);
    window->SetTopmost(false);
    window->SetClientSize(width, height);
    window->SetPosition(x, y);
}

// The system cursor of a script's cursor kind; false for a kind that has none.
bool CursorOfKind(int32_t kind, WindowCursor* out) {
    switch (kind) {
    case 0:
    case -2:
        *out = WindowCursor::Arrow;
        return true;
    case -1:
    case -5:
        *out = WindowCursor::Hidden;
        return true;
    case -3:
        *out = WindowCursor::Cross;
        return true;
    case -4:
        *out = WindowCursor::IBeam;
        return true;
    case -6:
        *out = WindowCursor::SizeNESW;
        return true;
    case -7:
        *out = WindowCursor::SizeNS;
        return true;
    case -8:
        *out = WindowCursor::SizeNWSE;
        return true;
    case -9:
        *out = WindowCursor::SizeWE;
        return true;
    case -10:
        *out = WindowCursor::UpArrow;
        return true;
    case -11:
        *out = WindowCursor::Wait;
        return true;
    case -12:
    case -21:
        *out = WindowCursor::Hand;
        return true;
    case -19:
        *out = WindowCursor::AppStarting;
        return true;
    case -22:
        *out = WindowCursor::SizeAll;
        return true;
    default:
        if (kind <= -13 && kind >= -18) {
            *out = WindowCursor::No;
            return true;
        }
        return false;
    }
}

int64_t OverlapArea(const MonitorRect& a, const MonitorRect& b) {
    const int64_t w = int64_t(std::min(a.right, b.right)) - std::max(a.left, b.left);
    const int64_t h = int64_t(std::min(a.bottom, b.bottom)) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// The squared distance between the closest points of two rectangles (0 when they touch).
int64_t Distance2(const MonitorRect& a, const MonitorRect& b) {
    const int64_t dx = std::max<int64_t>({0, int64_t(b.left) - a.right, int64_t(a.left) - b.right});
    const int64_t dy = std::max<int64_t>({0, int64_t(b.top) - a.bottom, int64_t(a.top) - b.bottom});
    return dx * dx + dy * dy;
}

} // namespace

void Window_ResetState() {
    g_Window = WindowGlobals{};
    g_Caption.clear();
    g_ShownCursor = WindowCursor::Arrow;
}

int32_t Window_CaptionModeFromFlags(uint32_t infoFlags) {
    const bool a = infoFlags & 0x200, b = infoFlags & 0x400;
    if (a && b) return 4;
    if (a) return 1;
    if (b) return 2;
    return 3;
}

bool Window_GetFullscreen() {
    return Block().fullscreen != 0;
}

void Window_SetFullscreen(bool full) {
    SharedRunnerBlock& b = Block();
    if ((b.fullscreen != 0) == full) return;
    if (!b.fullscreen) {
        b.savedWidth = Display_BackBufferWidth();
        b.savedHeight = Display_BackBufferHeight();
    }
    b.fullscreen = full;
    g_DisplayResetCountdown = 1;
    PlatformWindow* window = MainWindow_Get();
    // Exclusive full screen is the display reset's to switch.
    if (!b.borderlessFullscreen || !window) return;
    int32_t width = 0, height = 0;
    window->GetClientSize(&width, &height);
    if (!full && b.savedWidth > 0 && b.savedHeight > 0) width = b.savedWidth, height = b.savedHeight;
    RestyleAndPlace(window, full ? b.borderlessStyle : b.currentStyle, width, height);
}

void Window_SetShowBorder(bool show) {
    SharedRunnerBlock& b = Block();
    const uint32_t wanted = show ? b.borderStyle : b.borderlessStyle;
    if (wanted == b.currentStyle) return;
    b.currentStyle = wanted;
    if (b.fullscreen) return; // the style waits for the window's return
    PlatformWindow* window = MainWindow_Get();
    if (!window) {
        g_DisplayResetCountdown = 1;
        return;
    }
    int32_t width = 0, height = 0;
    window->GetClientSize(&width, &height);
    RestyleAndPlace(window, wanted, width, height);
}

bool Window_GetShowBorder() {
    return Block().currentStyle == Block().borderStyle;
}

void Window_SetPosition(int32_t x, int32_t y) {
    SharedRunnerBlock& b = Block();
    if (b.fullscreen || Display_WallpaperMode()) return;
    PlatformWindow* window = MainWindow_Get();
    if (window) {
        // The frame's corner, for the block: half the frame beside, the caption above when framed.
        int frameWidth = 0, frameHeight = 0, clientWidth = 0, clientHeight = 0;
        window->GetFrameSize(&frameWidth, &frameHeight);
        window->GetClientSize(&clientWidth, &clientHeight);
        const int caption = b.currentStyle == b.borderStyle ? platform::GetSystemMetrics(SM_CYCAPTION) : 0;
        b.windowX = x - (frameWidth - clientWidth) / 2;
        b.windowY = y - (frameHeight - clientHeight - caption) / 2 - caption;
    }
    if (g_DisplayResetCountdown > 0) {
        g_WindowPositionPending = true;
        g_WindowPendingX = x, g_WindowPendingY = y;
        return;
    }
    if (window) window->SetPosition(x, y);
}

bool Window_GetClientSize(int32_t* width, int32_t* height) {
    PlatformWindow* window = MainWindow_Get();
    if (!window) {
        *width = *height = 0;
        g_pDebugConsole->Output("GetClientRect failed (%d)\n", kErrorInvalidWindowHandle);
        return false;
    }
    window->GetClientSize(width, height);
    return true;
}

void Window_SetSize(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    int32_t clientWidth = 0, clientHeight = 0;
    Window_GetClientSize(&clientWidth, &clientHeight);
    if (clientWidth == width && clientHeight == height) return;
    g_CanvasRequestWidth = g_WindowRequestWidth = width;
    g_CanvasRequestHeight = g_WindowRequestHeight = height;
    if (Block().fullscreen) return; // the size waits for the window's return
    g_DisplayResetCountdown = 1;
    GR_D3D_SetWindowSize();
}

void Window_Center() {
    if (Block().fullscreen || Display_WallpaperMode()) return;
    PlatformWindow* window = MainWindow_Get();
    if (!window) return;
    int frameWidth = 0, frameHeight = 0, side = 0, top = 0;
    window->GetFrameSize(&frameWidth, &frameHeight);
    WindowInsets(window, &side, &top);
    int displayWidth = Display_GetWidth(), displayHeight = Display_GetHeight();
    if (displayWidth <= 0 || displayHeight <= 0) window->GetScreenSize(&displayWidth, &displayHeight);
    const int frameX = (displayWidth - frameWidth) / 2, frameY = (displayHeight - frameHeight) / 2;
    Block().windowX = frameX, Block().windowY = frameY;
    window->SetPosition(frameX + side, frameY + top);
    if (g_DisplayResetCountdown > 0) g_WindowCentreRequest = true;
}

void Window_SetCaption(const char* text, bool forced) {
    if (g_Window.captionMode != 2 && g_Window.captionMode != 3 && !forced) return;
    g_Caption = text ? text : "";
    Window_ApplyCaption();
}

const std::string& Window_GetCaption() {
    return g_Caption;
}

void Window_ApplyCaption() {
    if (PlatformWindow* window = MainWindow_Get()) window->SetCaption(g_Caption);
}

void Window_SetCursor(int32_t kind) {
    g_Window.cursorKind = kind;
    WindowCursor shown = g_ShownCursor;
    if (g_Window.mouseLocked)
        shown = WindowCursor::Hidden;
    else if (!CursorOfKind(kind, &shown))
        return; // no system cursor of its own: the shown one stays
    if (!g_Window.showCursorOption) return;
    g_ShownCursor = shown;
    if (PlatformWindow* window = MainWindow_Get()) window->SetCursor(shown);
}

WindowCursor Window_ShownCursor() {
    return g_ShownCursor;
}

void Window_SetMouseLocked(bool lock) {
    if (lock == g_Window.mouseLocked) return;
    g_Window.lockSettle = kLockSettleUpdates;
    g_Window.mouseLocked = lock;
    Window_SetCursor(g_Window.cursorKind);
}

void Window_SetMouse(int32_t x, int32_t y) {
    if (!Block().focus) return;
    if (PlatformWindow* window = MainWindow_Get()) window->SetCursorPos(x, y);
}

void Window_UpdateMouseDelta(int32_t x, int32_t y) {
    WindowGlobals& w = g_Window;
    const bool settling = w.lockSettle > 0;
    if (settling) --w.lockSettle;
    if (w.mouseLocked) {
        int32_t width = Block().clientWidth, height = Block().clientHeight;
        if (PlatformWindow* window = MainWindow_Get()) window->GetClientSize(&width, &height);
        w.mouseDeltaX = settling ? 0 : x - width / 2;
        w.mouseDeltaY = settling ? 0 : y - height / 2;
        Window_SetMouse(width / 2, height / 2);
    } else {
        w.mouseDeltaX = settling ? 0 : x - w.previousMouseX;
        w.mouseDeltaY = settling ? 0 : y - w.previousMouseY;
    }
    w.previousMouseX = x, w.previousMouseY = y;
}

int32_t Display_GetMonitors(MonitorRect* out, int32_t capacity) {
    PlatformWindow* window = MainWindow_Get();
    if (!window) return 0;
    // Counted first; at most that many are then listed.
    const int32_t count = std::min<int32_t>(window->DisplayCount(), capacity);
    int32_t listed = 0;
    for (int32_t i = 0; i < count; ++i) {
        WindowDisplay d;
        if (!window->GetDisplay(i, &d)) continue;
        out[listed++] = {d.x, d.y, d.x + d.width, d.y + d.height};
    }
    return listed;
}

int32_t Display_GetVisibleRects(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* out,
                                int32_t capacity) {
    MonitorRect monitors[16];
    const int32_t count = Display_GetMonitors(monitors, std::min<int32_t>(16, capacity / 8));
    for (int32_t i = 0; i < count; ++i) {
        const MonitorRect& m = monitors[i];
        int32_t* r = out + 8 * i;
        const bool overlap = x2 > m.left && x1 < m.right && y2 > m.top && y1 < m.bottom;
        r[0] = overlap ? std::max(x1, m.left) : 0;
        r[1] = overlap ? std::max(y1, m.top) : 0;
        r[2] = overlap ? std::min(x2, m.right) : 0;
        r[3] = overlap ? std::min(y2, m.bottom) : 0;
        r[4] = m.left, r[5] = m.top, r[6] = m.right, r[7] = m.bottom;
    }
    return count;
}

int32_t Monitor_FindBest(const MonitorRect& rect, const MonitorRect* monitors, int32_t count) {
    int32_t best = -1;
    int64_t bestArea = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int64_t area = OverlapArea(rect, monitors[i]);
        if (area > bestArea) bestArea = area, best = i;
    }
    if (best >= 0) return best;
    int64_t bestDistance = INT64_MAX;
    for (int32_t i = 0; i < count; ++i) {
        const int64_t distance = Distance2(rect, monitors[i]);
        if (distance < bestDistance) bestDistance = distance, best = i;
    }
    return best;
}

void Window_KeepOnVisibleMonitor() {
    PlatformWindow* window = MainWindow_Get();
    if (!window) return;
    int32_t x = 0, y = 0;
    window->GetPosition(&x, &y);
    const int32_t width = Block().clientWidth, height = Block().clientHeight;
    const MonitorRect rect{x, y, x + width, y + height};
    MonitorRect monitors[16];
    const int32_t count = Display_GetMonitors(monitors, 16);
    const int32_t best = Monitor_FindBest(rect, monitors, count);
    if (best < 0 || OverlapArea(rect, monitors[best]) > 0) return;
    const MonitorRect& m = monitors[best];
    if (rect.right <= m.left)
        x = m.left;
    else if (rect.left >= m.right)
        x = m.right - width;
    if (rect.bottom <= m.top)
        y = m.top;
    else if (rect.top >= m.bottom)
        y = m.bottom - height;
    // The display reset that calls this is still pending: the window moves now, not at a later reset.
    window->SetPosition(x, y);
    Window_SetSize(width, height);
}

void Display_SetTimingMethod(int32_t method) {
    if (method < 0 || method > 3) return;
    g_TimingMethod = method;
    Timing_SetFixedRate(method != 2);
}
