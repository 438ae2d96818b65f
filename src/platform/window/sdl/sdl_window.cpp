#include "platform/window/sdl/sdl_window.h"

#include "platform/window/sdl/sdl_event_translate.h"
#include "platform/window/window_backend.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

class SdlWindow;

std::vector<SdlWindow*> g_windows; // live windows, oldest first
SDL_Cursor* g_cursors[static_cast<int>(WindowCursor::Hidden)] = {};

// SDL's video is started once for each window (and for each probe), and stopped with the last.
bool AcquireVideo(std::string* error) {
    // The window layer leaves the process's signals alone, quits only through WM_CLOSE, and lets
    // the runner decide what losing the focus does to a full-screen window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("SDL video: ") + SDL_GetError();
        return false;
    }
    return true;
}

void ReleaseVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// An OpenGL window makes Mesa's GLX load its driver (a *_dri.so), and closing the X display with the
// last window unloads it again. The driver keeps blocks for the whole process that it never frees
// (its CPU topology probe), so the unload orphans them (LeakSanitizer reports them from an unknown
// module) and the next window loads and probes the driver anew. The drivers loaded by the first
// such window therefore stay for the process, as the offscreen GL keeps its EGL display.
void KeepGlDriversLoaded() {
    static bool kept = false;
    if (kept) return;
    // Outside the walk: dlopen must not run under dl_iterate_phdr's lock.
    for (const std::string& path : SdlWindow_LoadedGlDrivers()) {
        if (dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) kept = true;
    }
}

SDL_SystemCursor SystemCursorOf(WindowCursor c) {
    switch (c) {
    case WindowCursor::Cross:
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case WindowCursor::IBeam:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case WindowCursor::SizeNESW:
        return SDL_SYSTEM_CURSOR_SIZENESW;
    case WindowCursor::SizeNS:
        return SDL_SYSTEM_CURSOR_SIZENS;
    case WindowCursor::SizeNWSE:
        return SDL_SYSTEM_CURSOR_SIZENWSE;
    case WindowCursor::SizeWE:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case WindowCursor::Wait:
        return SDL_SYSTEM_CURSOR_WAIT;
    case WindowCursor::Hand:
        return SDL_SYSTEM_CURSOR_HAND;
    case WindowCursor::No:
        return SDL_SYSTEM_CURSOR_NO;
    case WindowCursor::AppStarting:
        return SDL_SYSTEM_CURSOR_WAITARROW;
    case WindowCursor::SizeAll:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    default:
        return SDL_SYSTEM_CURSOR_ARROW; // arrow, and the up arrow and help that X lacks
    }
}

void SyncLockKeys() {
    const SDL_Keymod mod = SDL_GetModState();
    platform::window_internal::SetToggled(VK_CAPITAL, mod & KMOD_CAPS);
    platform::window_internal::SetToggled(VK_NUMLOCK, mod & KMOD_NUM);
    platform::window_internal::SetToggled(VK_SCROLL, mod & KMOD_SCROLL);
}

class SdlWindow final : public PlatformWindow {
public:
    SdlWindow(SDL_Window* window, WindowProc proc) : PlatformWindow(proc), sdl_(window) {
        state_.window = this;
        SDL_GetWindowSize(sdl_, &state_.clientWidth, &state_.clientHeight);
        SDL_GetWindowPosition(sdl_, &state_.x, &state_.y);
    }

    const char* BackendName() const override { return "sdl"; }
    void* NativeHandle() const override { return sdl_; }
    SDL_Window* Sdl() const { return sdl_; }

    void Translate(const SDL_Event& e, std::vector<WindowMessage>& out) {
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && HasCapture()) {
            LoseCapture(); // the system takes the capture from a window that loses the focus
            out.push_back({this, WM_CAPTURECHANGED, 0, 0});
        }
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SyncLockKeys();
        state_.capture = HasCapture();
        SdlEvent_Translate(e, state_, out);
    }
    void EndPass(std::vector<WindowMessage>& out) { SdlEvent_EndPass(state_, out); }

    // Asks the procedure for the size limits (WM_GETMINMAXINFO) and applies changed ones.
    void ApplySizeLimits() {
        if (!Proc() || !(SDL_GetWindowFlags(sdl_) & SDL_WINDOW_RESIZABLE)) return;
        MINMAXINFO mmi{};
        SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<intptr_t>(&mmi));
        int limits[4] = {mmi.ptMinTrackSize.x, mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.x,
                         mmi.ptMaxTrackSize.y};
        if (std::any_of(limits, limits + 4, [](int v) { return v > 0; })) {
            int fw = 0, fh = 0, cw = 0, ch = 0;
            GetFrameSize(&fw, &fh);
            GetClientSize(&cw, &ch);
            for (int i = 0; i < 4; ++i) {
                if (limits[i] > 0) limits[i] = std::max(1, limits[i] - (i % 2 == 0 ? fw - cw : fh - ch));
            }
        }
        if (!std::equal(limits, limits + 4, applied_)) {
            SDL_SetWindowMinimumSize(sdl_, std::max(1, limits[0]), std::max(1, limits[1]));
            SDL_SetWindowMaximumSize(sdl_, limits[2] > 0 ? limits[2] : 16384,
                                     limits[3] > 0 ? limits[3] : 16384);
            std::copy(limits, limits + 4, applied_);
        }
    }

    void Show(int cmd) override {
        switch (cmd) {
        case SW_HIDE:
            SDL_HideWindow(sdl_);
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            SDL_MinimizeWindow(sdl_);
            break;
        case SW_MAXIMIZE:
            state_.programResize = true;
            SDL_MaximizeWindow(sdl_);
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
        case SW_SHOWDEFAULT:
            SDL_ShowWindow(sdl_);
            if (SDL_GetWindowFlags(sdl_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) {
                state_.programResize = true;
                SDL_RestoreWindow(sdl_);
            }
            break;
        default:
            SDL_ShowWindow(sdl_);
            break;
        }
    }
    bool IsVisible() const override { return SDL_GetWindowFlags(sdl_) & SDL_WINDOW_SHOWN; }
    bool IsMinimised() const override { return SDL_GetWindowFlags(sdl_) & SDL_WINDOW_MINIMIZED; }
    bool IsMaximised() const override { return SDL_GetWindowFlags(sdl_) & SDL_WINDOW_MAXIMIZED; }
    void BringToFront() override { SDL_RaiseWindow(sdl_); }
    void SetTopmost(bool topmost) override { SDL_SetWindowAlwaysOnTop(sdl_, topmost ? SDL_TRUE : SDL_FALSE); }

    void SetCaption(const std::string& utf8) override { SDL_SetWindowTitle(sdl_, utf8.c_str()); }
    std::string Caption() const override { return SDL_GetWindowTitle(sdl_); }

    void GetClientSize(int* width, int* height) const override {
        if (IsMinimised()) {
            *width = *height = 0; // as Windows reports a minimised window
            return;
        }
        SDL_GetWindowSize(sdl_, width, height);
    }
    void SetClientSize(int width, int height) override {
        if (width <= 0 || height <= 0) return;
        state_.requestedWidth = width, state_.requestedHeight = height;
        SDL_SetWindowSize(sdl_, width, height);
    }
    void GetFrameSize(int* width, int* height) const override {
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(sdl_, &top, &left, &bottom, &right) != 0)
            top = left = bottom = right = 0;
        SDL_GetWindowSize(sdl_, width, height);
        *width += left + right;
        *height += top + bottom;
    }
    void GetPosition(int* x, int* y) const override { SDL_GetWindowPosition(sdl_, x, y); }
    void SetPosition(int x, int y) override { SDL_SetWindowPosition(sdl_, x, y); }
    void GetScreenSize(int* width, int* height) const override {
        SDL_DisplayMode mode{};
        const int display = std::max(0, SDL_GetWindowDisplayIndex(sdl_));
        if (SDL_GetDesktopDisplayMode(display, &mode) != 0) mode.w = mode.h = 0;
        *width = mode.w;
        *height = mode.h;
    }

    void SetResizable(bool resizable) override {
        SDL_SetWindowResizable(sdl_, resizable ? SDL_TRUE : SDL_FALSE);
    }
    void SetBorderless(bool borderless) override {
        SDL_SetWindowBordered(sdl_, borderless ? SDL_FALSE : SDL_TRUE);
    }
    int DisplayCount() const override { return std::max(0, SDL_GetNumVideoDisplays()); }
    bool GetDisplay(int index, WindowDisplay* out) const override {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(index, &bounds) != 0) return false;
        SDL_DisplayMode mode{};
        const int refresh = SDL_GetCurrentDisplayMode(index, &mode) == 0 ? mode.refresh_rate : 0;
        *out = {bounds.x, bounds.y, bounds.w, bounds.h, refresh};
        return true;
    }

    void SetFullscreen(bool fullscreen) override {
        if (fullscreen == IsFullscreen()) return;
        state_.programResize = true;
        SDL_SetWindowFullscreen(sdl_, fullscreen ? FullscreenFlag() : 0);
    }
    bool IsFullscreen() const override { return SDL_GetWindowFlags(sdl_) & SDL_WINDOW_FULLSCREEN; }
    void SetExclusiveFullscreen(bool exclusive) override {
        if (exclusive == exclusive_) return;
        exclusive_ = exclusive;
        if (IsFullscreen()) {
            state_.programResize = true;
            SDL_SetWindowFullscreen(sdl_, FullscreenFlag());
        }
    }
    bool IsExclusiveFullscreen() const override { return exclusive_; }
    uint32_t FullscreenFlag() const {
        return exclusive_ ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    bool HasFocus() const override { return SDL_GetWindowFlags(sdl_) & SDL_WINDOW_INPUT_FOCUS; }

    bool GetCursorPos(int* x, int* y) const override {
        int gx = 0, gy = 0, wx = 0, wy = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        SDL_GetWindowPosition(sdl_, &wx, &wy);
        *x = gx - wx;
        *y = gy - wy;
        return true;
    }
    void SetCursorPos(int x, int y) override { SDL_WarpMouseInWindow(sdl_, x, y); }

    std::string GetClipboardText() const override {
        char* text = SDL_GetClipboardText();
        std::string result = text ? text : "";
        SDL_free(text);
        return result;
    }
    bool SetClipboardText(const std::string& utf8) override {
        return SDL_SetClipboardText(utf8.c_str()) == 0;
    }

protected:
    void NativeCapture(bool on) override { SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE); }
    void NativeCursor(WindowCursor cursor) override {
        if (cursor == WindowCursor::Hidden) {
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        SDL_Cursor*& c = g_cursors[static_cast<int>(cursor)];
        if (!c) c = SDL_CreateSystemCursor(SystemCursorOf(cursor));
        if (c) SDL_SetCursor(c);
        SDL_ShowCursor(SDL_ENABLE);
    }
    void NativeDestroy() override;

private:
    SDL_Window* sdl_;
    SdlTranslateState state_;
    bool exclusive_ = false; // full screen takes the display's mode
    int applied_[4] = {};    // size limits last applied: min w, h, max w, h (0 = none)
};

SdlWindow* WindowOf(const SDL_Event& e) {
    uint32_t id = 0;
    switch (e.type) {
    case SDL_WINDOWEVENT:
        id = e.window.windowID;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        id = e.key.windowID;
        break;
    case SDL_TEXTINPUT:
        id = e.text.windowID;
        break;
    case SDL_MOUSEMOTION:
        id = e.motion.windowID;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        id = e.button.windowID;
        break;
    case SDL_MOUSEWHEEL:
        id = e.wheel.windowID;
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        id = e.tfinger.windowID;
        break;
    default:
        break;
    }
    if (SDL_Window* sdl = id ? SDL_GetWindowFromID(id) : nullptr) {
        for (SdlWindow* w : g_windows) {
            if (w->Sdl() == sdl) return w;
        }
    }
    // Device changes go to every top-level window on Windows; here to the first.
    return g_windows.empty() ? nullptr : g_windows.front();
}

void Pump() {
    std::vector<WindowMessage> out;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (SdlWindow* w = WindowOf(e)) w->Translate(e, out);
    }
    for (SdlWindow* w : g_windows) w->EndPass(out);
    for (const WindowMessage& m : out)
        platform::window_internal::QueueInput(m.window, m.message, m.wParam, m.lParam);
    for (SdlWindow* w : std::vector<SdlWindow*>(g_windows)) w->ApplySizeLimits();
}

bool Wait(uint32_t timeoutMs) {
    return SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs)) == 1;
}

uint32_t g_wakeEvent = 0; // an SDL event type that only ends a wait

void Wake() {
    if (!g_wakeEvent) return;
    SDL_Event e{};
    e.type = g_wakeEvent;
    SDL_PushEvent(&e);
}

const platform::window_internal::EventSource kSource = {Pump, Wait, Wake};

void SdlWindow::NativeDestroy() {
    SDL_DestroyWindow(sdl_);
    std::erase(g_windows, this);
    if (g_windows.empty()) {
        platform::window_internal::SetEventSource(nullptr);
        g_wakeEvent = 0;
        for (SDL_Cursor*& c : g_cursors) {
            if (c) SDL_FreeCursor(c);
            c = nullptr;
        }
    }
    ReleaseVideo();
}

} // namespace

PlatformWindow* SdlWindow_Create(const WindowCreateParams& p, std::string* error) {
    if (!AcquireVideo(error)) return nullptr;
    uint32_t flags = SDL_WINDOW_OPENGL | (p.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    if (p.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (p.borderless) flags |= SDL_WINDOW_BORDERLESS;
    if (p.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int x = p.x == kWindowPosCentred ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : p.x;
    const int y = p.y == kWindowPosCentred ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : p.y;
    SDL_Window* sdl = SDL_CreateWindow(p.title.c_str(), x, y, p.width, p.height, flags);
    if (!sdl) {
        if (error) *error = std::string("SDL window: ") + SDL_GetError();
        ReleaseVideo();
        return nullptr;
    }
    KeepGlDriversLoaded();
    auto* window = new SdlWindow(sdl, p.proc);
    g_windows.push_back(window);
    if (g_windows.size() == 1) {
        g_wakeEvent = SDL_RegisterEvents(1);
        if (g_wakeEvent == static_cast<uint32_t>(-1)) g_wakeEvent = 0;
        platform::window_internal::SetEventSource(&kSource);
        SyncLockKeys();
    }
    return window;
}

bool SdlVideo_Probe(std::string* error) {
    static int available = -1; // -1 not tried yet
    if (available < 0) {
        available = AcquireVideo(error) ? 1 : 0;
        if (available) ReleaseVideo();
    }
    return available == 1;
}

bool SdlVideo_ScreenSize(int* width, int* height) {
    if (!AcquireVideo(nullptr)) return false;
    SDL_DisplayMode mode{};
    const bool ok = SDL_GetDesktopDisplayMode(0, &mode) == 0;
    if (ok) *width = mode.w, *height = mode.h;
    ReleaseVideo();
    return ok;
}

bool SdlWindow_DesktopMouse(int* x, int* y, uint32_t* buttons) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    const uint32_t state = SDL_GetGlobalMouseState(x, y);
    // SDL's button bits (left 1, middle 2, right 3, X1 4, X2 5) in the order left, right, middle, X1, X2.
    *buttons = ((state & SDL_BUTTON_LMASK) ? 1u : 0u) | ((state & SDL_BUTTON_RMASK) ? 2u : 0u) |
               ((state & SDL_BUTTON_MMASK) ? 4u : 0u) | ((state & SDL_BUTTON_X1MASK) ? 8u : 0u) |
               ((state & SDL_BUTTON_X2MASK) ? 16u : 0u);
    return true;
}

void SdlWindow_MonitorOrigin(PlatformWindow* window, int* x, int* y) {
    *x = *y = 0;
    auto* sdl = static_cast<SdlWindow*>(window);
    const int display = SDL_GetWindowDisplayIndex(sdl->Sdl());
    SDL_Rect bounds{};
    if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0) *x = bounds.x, *y = bounds.y;
}

bool SdlVideo_RefreshRate(PlatformWindow* window, float* hertz) {
    if (!AcquireVideo(nullptr)) return false;
    int display = 0;
    if (window && strcmp(window->BackendName(), "sdl") == 0)
        display = std::max(0, SDL_GetWindowDisplayIndex(static_cast<SdlWindow*>(window)->Sdl()));
    SDL_DisplayMode mode{};
    const bool ok = SDL_GetCurrentDisplayMode(display, &mode) == 0;
    if (ok) *hertz = static_cast<float>(mode.refresh_rate);
    ReleaseVideo();
    return ok;
}

std::vector<std::string> SdlWindow_LoadedGlDrivers() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const std::string_view path = info->dlpi_name ? info->dlpi_name : "";
            if (path.ends_with("_dri.so")) static_cast<std::vector<std::string>*>(out)->emplace_back(path);
            return 0;
        },
        &drivers);
    return drivers;
}
