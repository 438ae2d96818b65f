// The offscreen window: used where no display can be opened, and by tests. It is never seen; it
// keeps its sizes, position, caption, styles and cursor, and its input is what the caller injects.
//
// Like a real window it reports through the queue: a size change queues WM_SIZE, becoming shown
// with activation or brought to the front queues the activation messages (see AppendActivation),
// hiding an active window queues the deactivation. Injected messages update it as the system's
// would: WM_SIZE sets the client size (and minimised state), WM_MOUSEMOVE the pointer position,
// WM_SETFOCUS / WM_KILLFOCUS the focus.
#pragma once

#include "platform/window/window.h"

class NullWindow final : public PlatformWindow {
public:
    explicit NullWindow(const WindowCreateParams& params);

    // Queues a message as if the system had delivered it to this window: key and button
    // messages change the key state when taken from the queue.
    void InjectMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

    const char* BackendName() const override { return "null"; }
    void Show(int showCommand) override;
    bool IsVisible() const override { return visible_; }
    bool IsMinimised() const override { return minimised_; }
    bool IsMaximised() const override { return maximised_; }
    void BringToFront() override;
    void SetTopmost(bool topmost) override { topmost_ = topmost; }
    bool IsTopmost() const { return topmost_; }
    void SetCaption(const std::string& utf8) override { caption_ = utf8; }
    std::string Caption() const override { return caption_; }
    void GetClientSize(int* width, int* height) const override;
    void SetClientSize(int width, int height) override;
    void GetFrameSize(int* width, int* height) const override;
    void GetPosition(int* x, int* y) const override;
    void SetPosition(int x, int y) override;
    void GetScreenSize(int* width, int* height) const override;
    void SetResizable(bool resizable) override { resizable_ = resizable; }
    bool IsResizable() const { return resizable_; }
    void SetBorderless(bool borderless) override { borderless_ = borderless; }
    bool IsBorderless() const { return borderless_; }
    int DisplayCount() const override { return 2; }
    bool GetDisplay(int index, WindowDisplay* out) const override;
    void SetFullscreen(bool fullscreen) override;
    bool IsFullscreen() const override { return fullscreen_; }
    void SetExclusiveFullscreen(bool exclusive) override { exclusive_ = exclusive; }
    bool IsExclusiveFullscreen() const override { return exclusive_; }
    bool HasFocus() const override { return focus_; }
    bool GetCursorPos(int* x, int* y) const override;
    void SetCursorPos(int x, int y) override;
    std::string GetClipboardText() const override;
    bool SetClipboardText(const std::string& utf8) override;

protected:
    void NativeCapture(bool on) override {}
    void NativeCursor(WindowCursor cursor) override {}
    void NativeDestroy() override {}

private:
    void Resize(int width, int height, uint32_t kind);
    void Activate(bool active);

    std::string caption_;
    int width_, height_;               // client size
    int restoreWidth_, restoreHeight_; // client size to go back to from maximised or full screen
    int x_, y_;
    int cursorX_ = 0, cursorY_ = 0;
    bool visible_ = false;
    bool minimised_ = false;
    bool maximised_ = false;
    bool fullscreen_;
    bool resizable_;
    bool borderless_;
    bool topmost_ = false;
    bool focus_ = false;
    bool exclusive_ = false;
};

PlatformWindow* NullWindow_Create(const WindowCreateParams& params);

// The screen the null backend reports (1920 by 1080 unless set): tests set it before creating a
// window to try window layouts against a given screen. The desktop has two displays of that size at
// 60 Hz, the second to the right of the first.
void NullWindow_SetScreenSize(int width, int height);
void NullWindow_GetScreenSize(int* width, int* height);
