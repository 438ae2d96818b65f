// Window message ids and the packing of their parameters, with the Windows names and values the
// runner's window procedure is written against, so that its switch reads as it would on Windows.
// Invariants of the packing:
//  - a 32-bit value split into words keeps the low word in bits 0-15, the high word in bits 16-31;
//  - client coordinates in lParam are signed 16-bit (a captured mouse left of the client area
//    gives negative x), read back with GET_X_LPARAM / GET_Y_LPARAM, never with LOWORD;
//  - key messages carry in lParam: repeat count (bits 0-15), scan code (16-23), extended key (24),
//    Alt held (29), previous key state / auto-repeat (30), transition, 1 on release (31).
#pragma once

#include <cstdint>

// [SECTION] Message ids
inline constexpr uint32_t WM_NULL = 0x0000;
inline constexpr uint32_t WM_CREATE = 0x0001;
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_MOVE = 0x0003;
inline constexpr uint32_t WM_SIZE = 0x0005;
inline constexpr uint32_t WM_ACTIVATE = 0x0006;
inline constexpr uint32_t WM_SETFOCUS = 0x0007;
inline constexpr uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_ERASEBKGND = 0x0014;
inline constexpr uint32_t WM_SHOWWINDOW = 0x0018;
inline constexpr uint32_t WM_WININICHANGE = 0x001A;
inline constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
inline constexpr uint32_t WM_SETCURSOR = 0x0020;
inline constexpr uint32_t WM_GETMINMAXINFO = 0x0024;
inline constexpr uint32_t WM_SETICON = 0x0080;
inline constexpr uint32_t WM_NCDESTROY = 0x0082;
inline constexpr uint32_t WM_NCACTIVATE = 0x0086;
inline constexpr uint32_t WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr uint32_t WM_NCLBUTTONUP = 0x00A2;
inline constexpr uint32_t WM_NCRBUTTONDOWN = 0x00A4;
inline constexpr uint32_t WM_NCRBUTTONUP = 0x00A5;
inline constexpr uint32_t WM_NCMBUTTONDOWN = 0x00A7;
inline constexpr uint32_t WM_NCMBUTTONUP = 0x00A8;
inline constexpr uint32_t WM_NCXBUTTONDOWN = 0x00AB;
inline constexpr uint32_t WM_NCXBUTTONUP = 0x00AC;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_CHAR = 0x0102;
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr uint32_t WM_SYSCHAR = 0x0106;
inline constexpr uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr uint32_t WM_MENUCHAR = 0x0120;
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr uint32_t WM_XBUTTONDOWN = 0x020B;
inline constexpr uint32_t WM_XBUTTONUP = 0x020C;
inline constexpr uint32_t WM_MOUSEHWHEEL = 0x020E;
inline constexpr uint32_t WM_SIZING = 0x0214;
inline constexpr uint32_t WM_CAPTURECHANGED = 0x0215;
inline constexpr uint32_t WM_DEVICECHANGE = 0x0219;
inline constexpr uint32_t WM_ENTERSIZEMOVE = 0x0231;
inline constexpr uint32_t WM_EXITSIZEMOVE = 0x0232;
inline constexpr uint32_t WM_POINTERUPDATE = 0x0245;
inline constexpr uint32_t WM_POINTERDOWN = 0x0246;
inline constexpr uint32_t WM_POINTERUP = 0x0247;
inline constexpr uint32_t WM_IME_NOTIFY = 0x0282;
inline constexpr uint32_t WM_DPICHANGED = 0x02E0;
inline constexpr uint32_t WM_USER = 0x0400; // first id free for the program's own messages
inline constexpr uint32_t WM_APP = 0x8000;

// [SECTION] Parameter values
// WM_SIZE wParam
inline constexpr uint32_t SIZE_RESTORED = 0;
inline constexpr uint32_t SIZE_MINIMIZED = 1;
inline constexpr uint32_t SIZE_MAXIMIZED = 2;
// WM_ACTIVATE low word of wParam
inline constexpr uint32_t WA_INACTIVE = 0;
inline constexpr uint32_t WA_ACTIVE = 1;
inline constexpr uint32_t WA_CLICKACTIVE = 2;
// WM_SYSCOMMAND wParam (the low four bits are the system's own: compare wParam & 0xFFF0)
inline constexpr uint32_t SC_SIZE = 0xF000;
inline constexpr uint32_t SC_MOVE = 0xF010;
inline constexpr uint32_t SC_MINIMIZE = 0xF020;
inline constexpr uint32_t SC_MAXIMIZE = 0xF030;
inline constexpr uint32_t SC_CLOSE = 0xF060;
inline constexpr uint32_t SC_KEYMENU = 0xF100;
inline constexpr uint32_t SC_RESTORE = 0xF120;
// WM_SETCURSOR low word of lParam: hit-test code
inline constexpr uint32_t HTCLIENT = 1;
// Mouse message wParam low word: buttons and modifier keys held
inline constexpr uint32_t MK_LBUTTON = 0x0001;
inline constexpr uint32_t MK_RBUTTON = 0x0002;
inline constexpr uint32_t MK_SHIFT = 0x0004;
inline constexpr uint32_t MK_CONTROL = 0x0008;
inline constexpr uint32_t MK_MBUTTON = 0x0010;
inline constexpr uint32_t MK_XBUTTON1 = 0x0020;
inline constexpr uint32_t MK_XBUTTON2 = 0x0040;
// WM_XBUTTON* high word of wParam
inline constexpr uint32_t XBUTTON1 = 0x0001;
inline constexpr uint32_t XBUTTON2 = 0x0002;
// WM_MOUSEWHEEL: one notch of the wheel; the high word of wParam is a signed multiple of it
inline constexpr int WHEEL_DELTA = 120;
// High word of a key message's lParam
inline constexpr uint32_t KF_EXTENDED = 0x0100;
inline constexpr uint32_t KF_ALTDOWN = 0x2000;
inline constexpr uint32_t KF_REPEAT = 0x4000;
inline constexpr uint32_t KF_UP = 0x8000;
// WM_DEVICECHANGE wParam: a device was added or removed
inline constexpr uint32_t DBT_DEVNODES_CHANGED = 0x0007;
// WM_IME_NOTIFY wParam
inline constexpr uint32_t IMN_OPENCANDIDATE = 0x0005;
// WM_POINTER* high word of wParam
inline constexpr uint32_t POINTER_MESSAGE_FLAG_NEW = 0x0001;
inline constexpr uint32_t POINTER_MESSAGE_FLAG_INRANGE = 0x0002;
inline constexpr uint32_t POINTER_MESSAGE_FLAG_INCONTACT = 0x0004;
inline constexpr uint32_t POINTER_MESSAGE_FLAG_FIRSTBUTTON = 0x0010;
inline constexpr uint32_t POINTER_MESSAGE_FLAG_PRIMARY = 0x2000;

// Show commands of PlatformWindow::Show
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;
inline constexpr int SW_SHOWDEFAULT = 10;

// Indices of platform::GetSystemMetrics
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;

// [SECTION] Packing helpers
constexpr uint16_t LOWORD(uint64_t v) {
    return static_cast<uint16_t>(v & 0xFFFF);
}
constexpr uint16_t HIWORD(uint64_t v) {
    return static_cast<uint16_t>((v >> 16) & 0xFFFF);
}
constexpr uint32_t MAKELONG(uint32_t lo, uint32_t hi) {
    return (lo & 0xFFFF) | ((hi & 0xFFFF) << 16);
}
// Zero-extended, as Windows does: a negative x packs as 0xFFFF in the low word.
constexpr intptr_t MAKELPARAM(int lo, int hi) {
    return static_cast<intptr_t>(MAKELONG(static_cast<uint32_t>(lo), static_cast<uint32_t>(hi)));
}
constexpr uintptr_t MAKEWPARAM(int lo, int hi) {
    return static_cast<uintptr_t>(MAKELONG(static_cast<uint32_t>(lo), static_cast<uint32_t>(hi)));
}
constexpr int GET_X_LPARAM(intptr_t lp) {
    return static_cast<int16_t>(LOWORD(static_cast<uint64_t>(lp)));
}
constexpr int GET_Y_LPARAM(intptr_t lp) {
    return static_cast<int16_t>(HIWORD(static_cast<uint64_t>(lp)));
}
constexpr int GET_WHEEL_DELTA_WPARAM(uintptr_t wp) {
    return static_cast<int16_t>(HIWORD(wp));
}
constexpr uint32_t GET_KEYSTATE_WPARAM(uintptr_t wp) {
    return LOWORD(wp);
}
constexpr uint32_t GET_XBUTTON_WPARAM(uintptr_t wp) {
    return HIWORD(wp);
}
constexpr uint32_t GET_POINTERID_WPARAM(uintptr_t wp) {
    return LOWORD(wp);
}

// lParam of a key message. `previousDown` is bit 30: set on an auto-repeated key-down and on
// every key-up; the runner passes it on as the repeat flag.
constexpr intptr_t KeyMessageLParam(uint32_t scanCode, bool extended, bool altDown, bool previousDown,
                                    bool up, uint32_t repeatCount = 1) {
    uint32_t v = (repeatCount & 0xFFFF) | ((scanCode & 0xFF) << 16);
    if (extended) v |= 1u << 24;
    if (altDown) v |= 1u << 29;
    if (previousDown) v |= 1u << 30;
    if (up) v |= 1u << 31;
    return static_cast<intptr_t>(v);
}
constexpr uint32_t KeyLParam_ScanCode(intptr_t lp) {
    return (static_cast<uint64_t>(lp) >> 16) & 0xFF;
}
constexpr bool KeyLParam_IsExtended(intptr_t lp) {
    return (static_cast<uint64_t>(lp) >> 24) & 1;
}
constexpr bool KeyLParam_IsRepeat(intptr_t lp) {
    return (static_cast<uint64_t>(lp) >> 30) & 1;
}

// [SECTION] Structures passed by pointer in lParam
struct WindowPoint {
    int32_t x;
    int32_t y;
};

// WM_GETMINMAXINFO: sizes of the whole window (client plus frame). The backends fill the track
// sizes with 0 (no limit); a procedure that writes a value above 0 sets that limit.
struct MINMAXINFO {
    WindowPoint ptReserved;
    WindowPoint ptMaxSize;
    WindowPoint ptMaxPosition;
    WindowPoint ptMinTrackSize;
    WindowPoint ptMaxTrackSize;
};
