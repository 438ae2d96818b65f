// The game window as scripts change it: full screen (exclusive or borderless), the border, the
// caption, position and size, the cursor and the mouse lock, the window colour, the monitors, and
// the display's timing method and sleep margin.
//
// `WindowState` is the shared runner block (platform/shared_block/shared_block.h): client size,
// size limits, focus, the full-screen flags and the styles, which a game change hands on. The rest
// is kept here. Several changes do not act at once: they set the display-reset request
// (g_DisplayResetCountdown, gfx/main_window_state.h) and the display reset applies the size, the
// full screen and a position or centring asked for meanwhile at the start of the next frame.
//
// Window positions are those of the client area's top-left corner on the desktop; the frame's
// position is what the shared block keeps. Main thread only.
#pragma once

#include <cstdint>
#include <string>

enum class WindowCursor : uint8_t;

// ---- State kept besides the shared block ----

struct WindowGlobals {
    uint32_t colour = 0xFF000000u; // colour OR 0xFF000000: what the frame draw clears to
    int32_t captionMode = 3;       // the caption reaches the window only in modes 2 and 3
    int32_t cursorKind = 0;        // the script's cursor (window_set_cursor)
    bool showCursorOption = true;  // the game options show the cursor (the host sets it)
    bool mouseLocked = false;
    int32_t lockSettle = 0; // input updates left before a lock change's deltas count
    int32_t mouseDeltaX = 0, mouseDeltaY = 0;
    int32_t previousMouseX = 0, previousMouseY = 0;
};
extern WindowGlobals g_Window;

// Back to the start values (a new run): colour, caption mode 3, cursor 0, unlocked, no caption.
void Window_ResetState();

// The caption mode of the header's info flags: 4 with both 0x200 and 0x400, 1 with 0x200 alone,
// 2 with 0x400 alone, else 3.
int32_t Window_CaptionModeFromFlags(uint32_t infoFlags);

// ---- Operations ----

bool Window_GetFullscreen();
// Nothing when unchanged. Entering from windowed keeps the back-buffer size as the windowed size.
// Without borderless full screen only the display reset switches; with it the style and the
// window's place change at once and the reset follows.
void Window_SetFullscreen(bool full);
void Window_SetShowBorder(bool show);
bool Window_GetShowBorder();
// Nothing in full screen or as a live wallpaper. While a display reset is pending the position is
// kept for the reset; otherwise the window moves now.
void Window_SetPosition(int32_t x, int32_t y);
// Nothing for a side of 0 or less or the current client size; otherwise the requested size for
// the display reset (and, windowed, the window resized now).
void Window_SetSize(int32_t width, int32_t height);
// Centres the window's frame on the display; nothing in full screen or as a live wallpaper.
void Window_Center();
// Mode 2 or 3 (or forced): stores a copy (null: empty) and shows it in the window's caption.
void Window_SetCaption(const char* text, bool forced);
const std::string& Window_GetCaption();
void Window_ApplyCaption();
// Stores the kind and shows its system cursor (none while the mouse is locked); an unknown kind
// leaves the shown cursor as it is.
void Window_SetCursor(int32_t kind);
// The system cursor shown over the client area (the window procedure's cursor requests).
WindowCursor Window_ShownCursor();
void Window_SetMouseLocked(bool lock);
// Moves the pointer to a client position, only while the window has the focus.
void Window_SetMouse(int32_t x, int32_t y);
// The input update: the mouse deltas of this update from device 0's client position (while
// locked the pointer goes back to the client centre; none during the 10 updates after a lock
// change).
void Window_UpdateMouseDelta(int32_t x, int32_t y);

// The client size from the window -> false with a code (and "GetClientRect failed (%d)\n" on the
// debug console) when there is no window to ask.
bool Window_GetClientSize(int32_t* width, int32_t* height);

// ---- Monitors ----

struct MonitorRect {
    int32_t left, top, right, bottom;
};
// The desktop's monitors in enumeration order (none without a window).
int32_t Display_GetMonitors(MonitorRect* out, int32_t capacity);
// 8 numbers per monitor: the part of (x1, y1, x2, y2) on it (four zeros when they do not overlap),
// then the monitor's left, top, right, bottom.
int32_t Display_GetVisibleRects(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* out,
                                int32_t capacity);
// The monitor with the largest overlap, else the nearest (a tie keeps the earlier); -1 for none.
int32_t Monitor_FindBest(const MonitorRect& rect, const MonitorRect* monitors, int32_t count);
// After a display reset: a window off every monitor is moved onto the nearest.
void Window_KeepOnVisibleMonitor();

// ---- Display timing ----

// 0 to 3: stores the method and turns the frame-statistics pacing on (0, 1, 3) or off (2); other
// values change nothing.
void Display_SetTimingMethod(int32_t method);
