#include "platform/window/null/null_window.h"

#include "platform/window/window_backend.h"

#include <mutex>

namespace {

int g_screenWidth = 1920;
int g_screenHeight = 1080;

// The null backend's clipboard: one per process, as the system's would be.
std::mutex g_clipboardLock;
std::string* g_clipboard = nullptr;

void QueueAll(const std::vector<WindowMessage>& messages) {
    for (const WindowMessage& m : messages)
        platform::window_internal::QueueInput(m.window, m.message, m.wParam, m.lParam);
}

} // namespace

NullWindow::NullWindow(const WindowCreateParams& p)
    : PlatformWindow(p.proc), caption_(p.title), width_(p.width), height_(p.height), restoreWidth_(p.width),
      restoreHeight_(p.height), fullscreen_(false), resizable_(p.resizable), borderless_(p.borderless) {
    x_ = p.x == kWindowPosCentred ? (g_screenWidth - width_) / 2 : p.x;
    y_ = p.y == kWindowPosCentred ? (g_screenHeight - height_) / 2 : p.y;
    if (p.fullscreen) {
        fullscreen_ = true;
        width_ = g_screenWidth, height_ = g_screenHeight, x_ = 0, y_ = 0;
    }
    if (p.visible) Show(SW_SHOW);
}

void NullWindow::InjectMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case WM_SIZE:
        minimised_ = wParam == SIZE_MINIMIZED;
        maximised_ = wParam == SIZE_MAXIMIZED;
        if (!minimised_)
            width_ = LOWORD(static_cast<uint64_t>(lParam)), height_ = HIWORD(static_cast<uint64_t>(lParam));
        break;
    case WM_MOUSEMOVE:
        cursorX_ = GET_X_LPARAM(lParam), cursorY_ = GET_Y_LPARAM(lParam);
        break;
    case WM_SETFOCUS:
        focus_ = true;
        break;
    case WM_KILLFOCUS:
        focus_ = false;
        break;
    default:
        break;
    }
    platform::window_internal::QueueInput(this, message, wParam, lParam);
}

void NullWindow::Activate(bool active) {
    if (focus_ == active) return;
    focus_ = active;
    std::vector<WindowMessage> out;
    if (!active && HasCapture()) {
        LoseCapture();
        out.push_back({this, WM_CAPTURECHANGED, 0, 0});
    }
    platform::window_internal::AppendActivation(this, active, out);
    QueueAll(out);
}

void NullWindow::Resize(int width, int height, uint32_t kind) {
    const bool unchanged = kind == SIZE_MINIMIZED ? minimised_
                                                  : !minimised_ && maximised_ == (kind == SIZE_MAXIMIZED) &&
                                                        width == width_ && height == height_;
    if (unchanged) return;
    minimised_ = kind == SIZE_MINIMIZED;
    maximised_ = kind == SIZE_MAXIMIZED;
    if (!minimised_) width_ = width, height_ = height;
    platform::window_internal::QueueInput(this, WM_SIZE, kind, minimised_ ? 0 : MAKELPARAM(width_, height_));
}

void NullWindow::Show(int cmd) {
    switch (cmd) {
    case SW_HIDE:
        visible_ = false;
        Activate(false);
        return;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        visible_ = true;
        Resize(width_, height_, SIZE_MINIMIZED);
        Activate(false);
        return;
    case SW_MAXIMIZE:
        visible_ = true;
        if (!maximised_) restoreWidth_ = width_, restoreHeight_ = height_;
        Resize(g_screenWidth, g_screenHeight, SIZE_MAXIMIZED);
        Activate(true);
        return;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
        visible_ = true;
        if (maximised_)
            Resize(restoreWidth_, restoreHeight_, SIZE_RESTORED);
        else if (minimised_)
            Resize(width_, height_, SIZE_RESTORED);
        Activate(true);
        return;
    case SW_SHOWNOACTIVATE:
        visible_ = true;
        return;
    default: // SW_SHOW and anything else
        visible_ = true;
        Activate(true);
        return;
    }
}

void NullWindow::BringToFront() {
    if (visible_) Activate(true);
}

void NullWindow::GetClientSize(int* width, int* height) const {
    *width = minimised_ ? 0 : width_;
    *height = minimised_ ? 0 : height_;
}

void NullWindow::SetClientSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    restoreWidth_ = width, restoreHeight_ = height;
    if (!fullscreen_) Resize(width, height, maximised_ ? SIZE_MAXIMIZED : SIZE_RESTORED);
}

void NullWindow::GetFrameSize(int* width, int* height) const {
    int fw = 0, fh = 0;
    if (!borderless_ && !fullscreen_) {
        const int frame = platform::GetSystemMetrics(SM_CXFRAME);
        fw = 2 * frame;
        fh = 2 * frame + platform::GetSystemMetrics(SM_CYCAPTION);
    }
    *width = width_ + fw;
    *height = height_ + fh;
}

void NullWindow::GetPosition(int* x, int* y) const {
    *x = x_;
    *y = y_;
}

void NullWindow::SetPosition(int x, int y) {
    if (x == x_ && y == y_) return;
    x_ = x, y_ = y;
    platform::window_internal::QueueInput(this, WM_MOVE, 0, MAKELPARAM(x, y));
}

void NullWindow::GetScreenSize(int* width, int* height) const {
    NullWindow_GetScreenSize(width, height);
}

bool NullWindow::GetDisplay(int index, WindowDisplay* out) const {
    if (index < 0 || index >= DisplayCount()) return false;
    *out = {index * g_screenWidth, 0, g_screenWidth, g_screenHeight, 60};
    return true;
}

void NullWindow::SetFullscreen(bool fullscreen) {
    if (fullscreen == fullscreen_) return;
    fullscreen_ = fullscreen;
    if (fullscreen) {
        restoreWidth_ = width_, restoreHeight_ = height_;
        SetPosition(0, 0);
        Resize(g_screenWidth, g_screenHeight, SIZE_RESTORED);
    } else {
        Resize(restoreWidth_, restoreHeight_, SIZE_RESTORED);
        SetPosition((g_screenWidth - width_) / 2, (g_screenHeight - height_) / 2);
    }
}

bool NullWindow::GetCursorPos(int* x, int* y) const {
    *x = cursorX_;
    *y = cursorY_;
    return true;
}

void NullWindow::SetCursorPos(int x, int y) {
    // Moving the pointer reports a move, as warping the system pointer does.
    InjectMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
}

std::string NullWindow::GetClipboardText() const {
    std::lock_guard<std::mutex> guard(g_clipboardLock);
    return g_clipboard ? *g_clipboard : std::string();
}

bool NullWindow::SetClipboardText(const std::string& utf8) {
    std::lock_guard<std::mutex> guard(g_clipboardLock);
    if (!g_clipboard) g_clipboard = new std::string; // kept for the process, as the system's
    *g_clipboard = utf8;
    return true;
}

PlatformWindow* NullWindow_Create(const WindowCreateParams& params) {
    return new NullWindow(params);
}

void NullWindow_SetScreenSize(int width, int height) {
    if (width > 0 && height > 0) g_screenWidth = width, g_screenHeight = height;
}

void NullWindow_GetScreenSize(int* width, int* height) {
    *width = g_screenWidth;
    *height = g_screenHeight;
}
