#include "platform/window/sdl/sdl_event_translate.h"

#include "platform/window/sdl/sdl_keymap.h"
#include "platform/window/window_backend.h"

#include <SDL_video.h>

#include <cmath>

namespace {

void Emit(std::vector<WindowMessage>& out, PlatformWindow* w, uint32_t message, uintptr_t wParam,
          intptr_t lParam) {
    out.push_back({w, message, wParam, lParam});
}

uint32_t MouseKeys(const SdlTranslateState& s) {
    uint32_t flags = s.buttons;
    if (s.mod & KMOD_SHIFT) flags |= MK_SHIFT;
    if (s.mod & KMOD_CTRL) flags |= MK_CONTROL;
    return flags;
}

// The character Windows' TranslateMessage makes of a key-down that types no text; 0 for none.
uint32_t ControlCharacter(int vk, bool ctrl) {
    if (ctrl) {
        if (vk >= 'A' && vk <= 'Z') return static_cast<uint32_t>(vk - 'A' + 1);
        switch (vk) {
        case VK_BACK:
            return 0x7F;
        case VK_RETURN:
            return 0x0A;
        case VK_ESCAPE:
            return 0x1B;
        default:
            return 0;
        }
    }
    switch (vk) {
    case VK_BACK:
        return 0x08;
    case VK_TAB:
        return 0x09;
    case VK_RETURN:
        return 0x0D;
    case VK_ESCAPE:
        return 0x1B;
    default:
        return 0;
    }
}

void TranslateKey(const SDL_KeyboardEvent& e, SdlTranslateState& s, std::vector<WindowMessage>& out) {
    s.mod = e.keysym.mod;
    const SdlKeyInfo key = SdlKey_Translate(e.keysym.sym, e.keysym.scancode, e.keysym.mod);
    if (!key.vk) return;
    const bool down = e.type == SDL_KEYDOWN;
    const bool alt = s.mod & KMOD_ALT;
    const bool ctrl = s.mod & KMOD_CTRL;
    // As on Windows: keys typed with Alt (but not Ctrl), Alt itself and F10 are system keys.
    const bool sys = !ctrl && (alt || key.vk == VK_MENU || key.vk == VK_F10);
    const bool previousDown = down ? e.repeat != 0 : true;
    const intptr_t lp = KeyMessageLParam(key.scan, key.extended, sys && alt, previousDown, !down);
    const uint32_t message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    Emit(out, s.window, message, key.vk, lp);
    if (!down) return;
    if (sys) {
        if (alt && key.vk == VK_RETURN) Emit(out, s.window, WM_SYSCHAR, 0x0D, lp);
    } else if (const uint32_t c = ControlCharacter(key.vk, ctrl && !alt)) {
        Emit(out, s.window, WM_CHAR, c, lp);
    }
}

void TranslateText(const SDL_TextInputEvent& e, SdlTranslateState& s, std::vector<WindowMessage>& out) {
    // Characters typed with the left Alt alone are system characters, as on Windows; the right
    // Alt is AltGr on the layouts that type with it.
    const bool sys = (s.mod & KMOD_LALT) && !(s.mod & KMOD_CTRL);
    std::vector<uint16_t> units;
    Utf8ToUtf16(e.text, units);
    for (uint16_t u : units) Emit(out, s.window, sys ? WM_SYSCHAR : WM_CHAR, u, 1);
}

void TranslateButton(const SDL_MouseButtonEvent& e, SdlTranslateState& s, std::vector<WindowMessage>& out) {
    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
    uint32_t bit = 0, message = 0, xbutton = 0;
    switch (e.button) {
    case SDL_BUTTON_LEFT:
        bit = MK_LBUTTON, message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        break;
    case SDL_BUTTON_RIGHT:
        bit = MK_RBUTTON, message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        break;
    case SDL_BUTTON_MIDDLE:
        bit = MK_MBUTTON, message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        break;
    case SDL_BUTTON_X1:
        bit = MK_XBUTTON1, xbutton = XBUTTON1;
        break;
    case SDL_BUTTON_X2:
        bit = MK_XBUTTON2, xbutton = XBUTTON2;
        break;
    default:
        return;
    }
    if (xbutton) message = down ? WM_XBUTTONDOWN : WM_XBUTTONUP;
    s.buttons = down ? (s.buttons | bit) : (s.buttons & ~bit);
    Emit(out, s.window, message, MAKEWPARAM(static_cast<int>(MouseKeys(s)), static_cast<int>(xbutton)),
         MAKELPARAM(e.x, e.y));
}

void TranslateWheel(const SDL_MouseWheelEvent& e, SdlTranslateState& s, std::vector<WindowMessage>& out) {
    const float sign = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    const auto delta = [sign](float precise, int32_t whole) {
        const long d = std::lround(precise * sign * WHEEL_DELTA);
        return static_cast<int>(d != 0 ? d : static_cast<long>(whole * sign * WHEEL_DELTA));
    };
    // Wheel messages carry screen coordinates.
    const intptr_t lp = MAKELPARAM(s.x + e.mouseX, s.y + e.mouseY);
    const int flags = static_cast<int>(MouseKeys(s));
    if (const int dy = delta(e.preciseY, e.y)) Emit(out, s.window, WM_MOUSEWHEEL, MAKEWPARAM(flags, dy), lp);
    if (const int dx = delta(e.preciseX, e.x)) Emit(out, s.window, WM_MOUSEHWHEEL, MAKEWPARAM(flags, dx), lp);
}

void TranslateFinger(const SDL_TouchFingerEvent& e, SdlTranslateState& s, std::vector<WindowMessage>& out) {
    // Pointer messages carry screen coordinates.
    const intptr_t lp = MAKELPARAM(s.x + static_cast<int>(std::lround(e.x * s.clientWidth)),
                                   s.y + static_cast<int>(std::lround(e.y * s.clientHeight)));
    SdlTranslateState::Touch* slot = nullptr;
    for (auto& t : s.touches) {
        if (t.used && t.finger == e.fingerId) slot = &t;
    }
    if (e.type == SDL_FINGERDOWN) {
        if (slot) return; // already down
        bool first = true;
        for (auto& t : s.touches) {
            if (t.used)
                first = false;
            else if (!slot)
                slot = &t;
        }
        if (!slot) return; // more contacts than slots
        *slot = {e.fingerId, s.nextPointerId, true};
        s.nextPointerId = s.nextPointerId == 0xFFFF ? 2 : s.nextPointerId + 1;
        uint32_t flags = POINTER_MESSAGE_FLAG_NEW | POINTER_MESSAGE_FLAG_INRANGE |
                         POINTER_MESSAGE_FLAG_INCONTACT | POINTER_MESSAGE_FLAG_FIRSTBUTTON;
        if (first) flags |= POINTER_MESSAGE_FLAG_PRIMARY;
        Emit(out, s.window, WM_POINTERDOWN, MAKEWPARAM(slot->pointerId, static_cast<int>(flags)), lp);
        return;
    }
    if (!slot) return;
    if (e.type == SDL_FINGERMOTION) {
        const uint32_t flags =
            POINTER_MESSAGE_FLAG_INRANGE | POINTER_MESSAGE_FLAG_INCONTACT | POINTER_MESSAGE_FLAG_FIRSTBUTTON;
        Emit(out, s.window, WM_POINTERUPDATE, MAKEWPARAM(slot->pointerId, static_cast<int>(flags)), lp);
    } else {
        Emit(out, s.window, WM_POINTERUP, MAKEWPARAM(slot->pointerId, 0), lp);
        slot->used = false;
    }
}

void TranslateWindowEvent(const SDL_WindowEvent& e, SdlTranslateState& s, std::vector<WindowMessage>& out) {
    PlatformWindow* w = s.window;
    switch (e.event) {
    case SDL_WINDOWEVENT_MOVED:
        s.x = e.data1, s.y = e.data2;
        Emit(out, w, WM_MOVE, 0, MAKELPARAM(s.x, s.y));
        break;
    case SDL_WINDOWEVENT_RESIZED:
        if (e.data1 == s.requestedWidth && e.data2 == s.requestedHeight) {
            s.requestedWidth = s.requestedHeight = -1;
        } else if (s.programResize) {
            s.programResize = false;
        } else {
            // A resize the program did not ask for: the user is dragging the frame. SDL does not
            // tell when the drag ends, so the pump pass that saw it ends it.
            if (!s.userResizing) Emit(out, w, WM_ENTERSIZEMOVE, 0, 0);
            s.userResizing = true;
            Emit(out, w, WM_SIZING, 0, 0);
        }
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        s.clientWidth = e.data1, s.clientHeight = e.data2;
        Emit(out, w, WM_SIZE, s.maximised ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(e.data1, e.data2));
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        s.minimised = true;
        Emit(out, w, WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        s.minimised = false, s.maximised = true;
        Emit(out, w, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(s.clientWidth, s.clientHeight));
        break;
    case SDL_WINDOWEVENT_RESTORED:
        s.minimised = false, s.maximised = false;
        Emit(out, w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(s.clientWidth, s.clientHeight));
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        platform::window_internal::AppendActivation(w, true, out);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        platform::window_internal::AppendActivation(w, false, out);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        Emit(out, w, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED: {
        float hdpi = 0, vdpi = 0;
        if (SDL_GetDisplayDPI(e.data1, nullptr, &hdpi, &vdpi) == 0) {
            const int x = static_cast<int>(std::lround(hdpi)), y = static_cast<int>(std::lround(vdpi));
            if (x != s.dpi) Emit(out, w, WM_DPICHANGED, MAKEWPARAM(x, y), 0);
            s.dpi = x;
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

void SdlEvent_Translate(const SDL_Event& event, SdlTranslateState& s, std::vector<WindowMessage>& out) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event.key, s, out);
        break;
    case SDL_TEXTINPUT:
        TranslateText(event.text, s, out);
        break;
    case SDL_MOUSEMOTION: {
        const SDL_MouseMotionEvent& e = event.motion;
        if (e.which == SDL_TOUCH_MOUSEID) break; // touch comes as pointer messages
        const intptr_t lp = MAKELPARAM(e.x, e.y);
        if (!s.capture && e.x >= 0 && e.y >= 0 && e.x < s.clientWidth && e.y < s.clientHeight) {
            Emit(out, s.window, WM_SETCURSOR, reinterpret_cast<uintptr_t>(s.window),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        }
        Emit(out, s.window, WM_MOUSEMOVE, MouseKeys(s), lp);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.which != SDL_TOUCH_MOUSEID) TranslateButton(event.button, s, out);
        break;
    case SDL_MOUSEWHEEL:
        if (event.wheel.which != SDL_TOUCH_MOUSEID) TranslateWheel(event.wheel, s, out);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        TranslateFinger(event.tfinger, s, out);
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window, s, out);
        break;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
        Emit(out, s.window, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
        break;
    default:
        break;
    }
}

void SdlEvent_EndPass(SdlTranslateState& s, std::vector<WindowMessage>& out) {
    if (!s.userResizing) return;
    s.userResizing = false;
    Emit(out, s.window, WM_EXITSIZEMOVE, 0, 0);
}

void Utf8ToUtf16(const char* text, std::vector<uint16_t>& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        uint32_t c = *p;
        int extra = 0;
        uint32_t min = 0;
        if (c < 0x80)
            extra = 0;
        else if ((c & 0xE0) == 0xC0)
            extra = 1, c &= 0x1F, min = 0x80;
        else if ((c & 0xF0) == 0xE0)
            extra = 2, c &= 0x0F, min = 0x800;
        else if ((c & 0xF8) == 0xF0)
            extra = 3, c &= 0x07, min = 0x10000;
        else
            extra = -1;
        ++p;
        bool bad = extra < 0;
        for (int i = 0; i < extra && !bad; ++i) {
            if ((*p & 0xC0) != 0x80)
                bad = true; // leaves the byte for the next character
            else
                c = (c << 6) | (*p++ & 0x3F);
        }
        if (bad || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<uint16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<uint16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<uint16_t>(c));
        }
    }
}
