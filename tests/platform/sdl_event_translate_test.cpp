// SDL events to window messages, from hand-made events (no display needed).
#include "platform/window/sdl/sdl_event_translate.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

PlatformWindow* const kWindow = reinterpret_cast<PlatformWindow*>(0x1000);

struct Msg {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    bool operator==(const Msg&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Msg& m) {
    return os << std::hex << "{0x" << m.message << ", 0x" << m.wParam << ", 0x" << m.lParam << "}"
              << std::dec;
}

class SdlTranslate : public ::testing::Test {
protected:
    SdlTranslate() {
        state.window = kWindow;
        state.clientWidth = 640, state.clientHeight = 480;
        state.x = 100, state.y = 50;
    }

    std::vector<Msg> Run(std::initializer_list<SDL_Event> events, bool endPass = false) {
        std::vector<WindowMessage> out;
        for (const SDL_Event& e : events) SdlEvent_Translate(e, state, out);
        if (endPass) SdlEvent_EndPass(state, out);
        std::vector<Msg> result;
        for (const WindowMessage& m : out) {
            EXPECT_EQ(m.window, kWindow);
            result.push_back({m.message, m.wParam, m.lParam});
        }
        return result;
    }

    static SDL_Event Key(bool down, SDL_Keycode sym, SDL_Scancode sc, uint16_t mod, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = sc;
        e.key.keysym.mod = mod;
        return e;
    }
    static SDL_Event Text(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        return e;
    }
    static SDL_Event Motion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x, e.motion.y = y;
        return e;
    }
    static SDL_Event Button(bool down, uint8_t button, int x, int y, uint32_t which = 0) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button, e.button.x = x, e.button.y = y, e.button.which = which;
        return e;
    }
    static SDL_Event Wheel(int x, int y, float px, float py, uint32_t direction = SDL_MOUSEWHEEL_NORMAL) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.x = x, e.wheel.y = y, e.wheel.preciseX = px, e.wheel.preciseY = py;
        e.wheel.direction = direction;
        e.wheel.mouseX = 10, e.wheel.mouseY = 20;
        return e;
    }
    static SDL_Event Window(uint8_t event, int data1 = 0, int data2 = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event, e.window.data1 = data1, e.window.data2 = data2;
        return e;
    }
    static SDL_Event Finger(uint32_t type, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = finger, e.tfinger.x = x, e.tfinger.y = y;
        return e;
    }

    SdlTranslateState state;
};

intptr_t KeyLp(uint32_t scan, bool ext, bool alt, bool prev, bool up) {
    return KeyMessageLParam(scan, ext, alt, prev, up);
}

} // namespace

TEST_F(SdlTranslate, KeysBecomeKeyMessages) {
    struct Case {
        const char* name;
        SDL_Event event;
        std::vector<Msg> expected;
    };
    const Case cases[] = {
        {"letter down (its text comes apart)",
         Key(true, SDLK_a, SDL_SCANCODE_A, 0),
         {{WM_KEYDOWN, 'A', KeyLp(0x1E, false, false, false, false)}}},
        {"letter repeat",
         Key(true, SDLK_a, SDL_SCANCODE_A, 0, true),
         {{WM_KEYDOWN, 'A', KeyLp(0x1E, false, false, true, false)}}},
        {"letter up",
         Key(false, SDLK_a, SDL_SCANCODE_A, 0),
         {{WM_KEYUP, 'A', KeyLp(0x1E, false, false, true, true)}}},
        {"right Control",
         Key(true, SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL),
         {{WM_KEYDOWN, VK_CONTROL, KeyLp(0x1D, true, false, false, false)}}},
        {"right Shift",
         Key(true, SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT),
         {{WM_KEYDOWN, VK_SHIFT, KeyLp(0x36, false, false, false, false)}}},
        {"left Alt is a system key",
         Key(true, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT),
         {{WM_SYSKEYDOWN, VK_MENU, KeyLp(0x38, false, true, false, false)}}},
        {"right Alt released",
         Key(false, SDLK_RALT, SDL_SCANCODE_RALT, 0),
         {{WM_SYSKEYUP, VK_MENU, KeyLp(0x38, true, false, true, true)}}},
        {"Alt+F4",
         Key(true, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT),
         {{WM_SYSKEYDOWN, VK_F4, KeyLp(0x3E, false, true, false, false)}}},
        {"F10 alone is a system key",
         Key(true, SDLK_F10, SDL_SCANCODE_F10, 0),
         {{WM_SYSKEYDOWN, VK_F10, KeyLp(0x44, false, false, false, false)}}},
        {"Ctrl+Alt+E is not",
         Key(true, SDLK_e, SDL_SCANCODE_E, KMOD_LCTRL | KMOD_RALT),
         {{WM_KEYDOWN, 'E', KeyLp(0x12, false, false, false, false)}}},
        {"Alt+Enter gives its system character",
         Key(true, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT),
         {{WM_SYSKEYDOWN, VK_RETURN, KeyLp(0x1C, false, true, false, false)},
          {WM_SYSCHAR, 13, KeyLp(0x1C, false, true, false, false)}}},
        {"Backspace types 8",
         Key(true, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0),
         {{WM_KEYDOWN, VK_BACK, KeyLp(0x0E, false, false, false, false)},
          {WM_CHAR, 8, KeyLp(0x0E, false, false, false, false)}}},
        {"held Backspace repeats it",
         Key(true, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, true),
         {{WM_KEYDOWN, VK_BACK, KeyLp(0x0E, false, false, true, false)},
          {WM_CHAR, 8, KeyLp(0x0E, false, false, true, false)}}},
        {"keypad Enter types 13",
         Key(true, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM),
         {{WM_KEYDOWN, VK_RETURN, KeyLp(0x1C, true, false, false, false)},
          {WM_CHAR, 13, KeyLp(0x1C, true, false, false, false)}}},
        {"Ctrl+C types 3",
         Key(true, SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL),
         {{WM_KEYDOWN, 'C', KeyLp(0x2E, false, false, false, false)},
          {WM_CHAR, 3, KeyLp(0x2E, false, false, false, false)}}},
        {"Escape up types nothing",
         Key(false, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0),
         {{WM_KEYUP, VK_ESCAPE, KeyLp(0x01, false, false, true, true)}}},
        {"a key without a code", Key(true, SDLK_POWER, SDL_SCANCODE_POWER, 0), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Run({c.event}), c.expected) << c.name;
}

TEST_F(SdlTranslate, TextBecomesUtf16Characters) {
    EXPECT_EQ(Run({Text("a\xC3\xA9\xF0\x9F\x98\x80")}),
              (std::vector<Msg>{
                  {WM_CHAR, 'a', 1}, {WM_CHAR, 0xE9, 1}, {WM_CHAR, 0xD83D, 1}, {WM_CHAR, 0xDE00, 1}}));
    // Typed with the left Alt: system characters; with AltGr (right Alt): ordinary ones.
    Run({Key(true, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT)});
    EXPECT_EQ(Run({Text("x")}), (std::vector<Msg>{{WM_SYSCHAR, 'x', 1}}));
    Run({Key(true, SDLK_RALT, SDL_SCANCODE_RALT, KMOD_RALT)});
    EXPECT_EQ(Run({Text("@")}), (std::vector<Msg>{{WM_CHAR, '@', 1}}));
}

TEST(Utf8ToUtf16, MalformedInputBecomesReplacementCharacters) {
    struct Case {
        const char* text;
        std::vector<uint16_t> units;
    };
    const Case cases[] = {
        {"", {}},
        {"a\xFF"
         "b",
         {'a', 0xFFFD, 'b'}},
        {"\xC3(", {0xFFFD, '('}},       // cut sequence keeps the next character
        {"\xC0\x80", {0xFFFD}},         // overlong
        {"\xED\xA0\x80", {0xFFFD}},     // an encoded surrogate
        {"\xF4\x90\x80\x80", {0xFFFD}}, // above U+10FFFF
        {"\xE2\x82", {0xFFFD}},         // cut at the end
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> out;
        Utf8ToUtf16(c.text, out);
        EXPECT_EQ(out, c.units) << c.text;
    }
}

TEST_F(SdlTranslate, MouseMessagesCarryButtonsAndSignedClientPositions) {
    const intptr_t setCursor = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    const auto window = reinterpret_cast<uintptr_t>(kWindow);
    EXPECT_EQ(Run({Motion(10, 20)}),
              (std::vector<Msg>{{WM_SETCURSOR, window, setCursor}, {WM_MOUSEMOVE, 0, MAKELPARAM(10, 20)}}));
    EXPECT_EQ(Run({Button(true, SDL_BUTTON_LEFT, 10, 20)}),
              (std::vector<Msg>{{WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20)}}));
    // Outside the client area while held: no cursor query, negative coordinates.
    const std::vector<Msg> outside = Run({Motion(-5, 700)});
    ASSERT_EQ(outside.size(), 1u);
    EXPECT_EQ(outside[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(outside[0].wParam, MK_LBUTTON);
    EXPECT_EQ(GET_X_LPARAM(outside[0].lParam), -5);
    EXPECT_EQ(GET_Y_LPARAM(outside[0].lParam), 700);
    Run({Key(true, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT)});
    EXPECT_EQ(Run({Button(true, SDL_BUTTON_RIGHT, 1, 2), Button(true, SDL_BUTTON_X2, 1, 2),
                   Button(false, SDL_BUTTON_LEFT, 1, 2), Button(false, SDL_BUTTON_X2, 1, 2),
                   Button(true, SDL_BUTTON_MIDDLE, 1, 2)}),
              (std::vector<Msg>{
                  {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON | MK_SHIFT, MAKELPARAM(1, 2)},
                  {WM_XBUTTONDOWN, MAKEWPARAM(MK_LBUTTON | MK_RBUTTON | MK_XBUTTON2 | MK_SHIFT, XBUTTON2),
                   MAKELPARAM(1, 2)},
                  {WM_LBUTTONUP, MK_RBUTTON | MK_XBUTTON2 | MK_SHIFT, MAKELPARAM(1, 2)},
                  {WM_XBUTTONUP, MAKEWPARAM(MK_RBUTTON | MK_SHIFT, XBUTTON2), MAKELPARAM(1, 2)},
                  {WM_MBUTTONDOWN, MK_RBUTTON | MK_MBUTTON | MK_SHIFT, MAKELPARAM(1, 2)},
              }));
    // The mouse events SDL makes from touches are left to the pointer messages.
    EXPECT_TRUE(Run({Button(true, SDL_BUTTON_LEFT, 1, 2, SDL_TOUCH_MOUSEID)}).empty());
    // With the capture held there is no cursor query even inside.
    state.capture = true;
    EXPECT_EQ(Run({Motion(10, 20)}).size(), 1u);
}

TEST_F(SdlTranslate, WheelDeltasAreMultiplesOf120AtScreenPositions) {
    const intptr_t screen = MAKELPARAM(110, 70); // client corner (100, 50) + pointer (10, 20)
    struct Case {
        SDL_Event event;
        std::vector<Msg> expected;
    };
    const Case cases[] = {
        {Wheel(0, 1, 0, 1), {{WM_MOUSEWHEEL, MAKEWPARAM(0, 120), screen}}},
        {Wheel(0, -2, 0, -2), {{WM_MOUSEWHEEL, MAKEWPARAM(0, -240), screen}}},
        {Wheel(0, 1, 0, 1, SDL_MOUSEWHEEL_FLIPPED), {{WM_MOUSEWHEEL, MAKEWPARAM(0, -120), screen}}},
        {Wheel(0, 0, 0, 0.5f), {{WM_MOUSEWHEEL, MAKEWPARAM(0, 60), screen}}},
        {Wheel(0, 1, 0, 0), {{WM_MOUSEWHEEL, MAKEWPARAM(0, 120), screen}}}, // no precise amount
        {Wheel(1, 0, 1, 0), {{WM_MOUSEHWHEEL, MAKEWPARAM(0, 120), screen}}},
        {Wheel(0, 0, 0, 0), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Run({c.event}), c.expected);
    for (const Case& c : cases) {
        for (const Msg& m : Run({c.event})) {
            if (m.message == WM_MOUSEWHEEL) {
                EXPECT_NE(GET_WHEEL_DELTA_WPARAM(m.wParam), 0);
            }
        }
    }
}

TEST_F(SdlTranslate, UserResizeIsBracketedAndProgramResizeIsNot) {
    // The user drags the frame: two steps in one pump pass.
    EXPECT_EQ(Run({Window(SDL_WINDOWEVENT_RESIZED, 700, 500), Window(SDL_WINDOWEVENT_SIZE_CHANGED, 700, 500),
                   Window(SDL_WINDOWEVENT_RESIZED, 720, 510), Window(SDL_WINDOWEVENT_SIZE_CHANGED, 720, 510)},
                  true),
              (std::vector<Msg>{{WM_ENTERSIZEMOVE, 0, 0},
                                {WM_SIZING, 0, 0},
                                {WM_SIZE, SIZE_RESTORED, MAKELPARAM(700, 500)},
                                {WM_SIZING, 0, 0},
                                {WM_SIZE, SIZE_RESTORED, MAKELPARAM(720, 510)},
                                {WM_EXITSIZEMOVE, 0, 0}}));
    EXPECT_EQ(state.clientWidth, 720);
    // The program asked for 800 by 600.
    state.requestedWidth = 800, state.requestedHeight = 600;
    EXPECT_EQ(Run({Window(SDL_WINDOWEVENT_RESIZED, 800, 600), Window(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600)},
                  true),
              (std::vector<Msg>{{WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600)}}));
    EXPECT_EQ(
        Run({Window(SDL_WINDOWEVENT_MINIMIZED), Window(SDL_WINDOWEVENT_RESTORED)}),
        (std::vector<Msg>{{WM_SIZE, SIZE_MINIMIZED, 0}, {WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600)}}));
}

TEST_F(SdlTranslate, FocusCloseAndDevices) {
    EXPECT_EQ(Run({Window(SDL_WINDOWEVENT_FOCUS_GAINED)}), (std::vector<Msg>{{WM_ACTIVATEAPP, 1, 0},
                                                                             {WM_NCACTIVATE, 1, 0},
                                                                             {WM_ACTIVATE, WA_ACTIVE, 0},
                                                                             {WM_SETFOCUS, 0, 0}}));
    EXPECT_EQ(Run({Window(SDL_WINDOWEVENT_FOCUS_LOST)}), (std::vector<Msg>{{WM_NCACTIVATE, 0, 0},
                                                                           {WM_ACTIVATE, WA_INACTIVE, 0},
                                                                           {WM_ACTIVATEAPP, 0, 0},
                                                                           {WM_KILLFOCUS, 0, 0}}));
    EXPECT_EQ(Run({Window(SDL_WINDOWEVENT_CLOSE)}), (std::vector<Msg>{{WM_CLOSE, 0, 0}}));
    EXPECT_EQ(Run({Window(SDL_WINDOWEVENT_MOVED, -10, 30)}),
              (std::vector<Msg>{{WM_MOVE, 0, MAKELPARAM(-10, 30)}}));
    SDL_Event added{}, removed{};
    added.type = SDL_JOYDEVICEADDED;
    removed.type = SDL_JOYDEVICEREMOVED;
    EXPECT_EQ(Run({added, removed}), (std::vector<Msg>{{WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0},
                                                       {WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0}}));
}

TEST_F(SdlTranslate, TouchesBecomePointerMessagesWithSmallIds) {
    const std::vector<Msg> first =
        Run({Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f), Finger(SDL_FINGERDOWN, 78, 0, 0),
             Finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f), Finger(SDL_FINGERUP, 77, 0.5f, 0.5f)});
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0].message, WM_POINTERDOWN);
    EXPECT_EQ(GET_POINTERID_WPARAM(first[0].wParam), 2u);
    EXPECT_TRUE(HIWORD(first[0].wParam) & POINTER_MESSAGE_FLAG_PRIMARY);
    EXPECT_EQ(GET_X_LPARAM(first[0].lParam), 100 + 320); // screen coordinates
    EXPECT_EQ(GET_Y_LPARAM(first[0].lParam), 50 + 120);
    EXPECT_EQ(GET_POINTERID_WPARAM(first[1].wParam), 3u);
    EXPECT_FALSE(HIWORD(first[1].wParam) & POINTER_MESSAGE_FLAG_PRIMARY);
    EXPECT_EQ(first[2], (Msg{WM_POINTERUPDATE,
                             MAKEWPARAM(2, POINTER_MESSAGE_FLAG_INRANGE | POINTER_MESSAGE_FLAG_INCONTACT |
                                               POINTER_MESSAGE_FLAG_FIRSTBUTTON),
                             MAKELPARAM(420, 290)}));
    EXPECT_EQ(first[3], (Msg{WM_POINTERUP, MAKEWPARAM(2, 0), MAKELPARAM(420, 290)}));
    // Ten contacts at most; an eleventh is not reported, nor are its moves.
    std::vector<WindowMessage> out;
    for (int f = 100; f < 110; ++f) SdlEvent_Translate(Finger(SDL_FINGERDOWN, f, 0, 0), state, out);
    EXPECT_EQ(out.size(), 9u); // finger 78 still holds a slot
    EXPECT_TRUE(Run({Finger(SDL_FINGERMOTION, 109, 0, 0), Finger(SDL_FINGERUP, 109, 0, 0)}).empty());
}
