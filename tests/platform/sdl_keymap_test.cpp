// SDL keys to Windows virtual-key codes, scan codes and extended bits.
#include "platform/window/sdl/sdl_keymap.h"
#include "platform/window/virtual_keys.h"

#include <gtest/gtest.h>

namespace {

struct KeyCase {
    const char* name;
    SDL_Keycode sym;
    SDL_Scancode scancode;
    uint16_t mod;
    int vk;
    int scan;
    bool extended;
};

const KeyCase kCases[] = {
    {"letter", SDLK_a, SDL_SCANCODE_A, 0, 'A', 0x1E, false},
    {"letter on AZERTY (Q key types a)", SDLK_a, SDL_SCANCODE_Q, 0, 'A', 0x10, false},
    {"digit", SDLK_7, SDL_SCANCODE_7, 0, '7', 0x08, false},
    {"digit on AZERTY (types a symbol)", '&', SDL_SCANCODE_1, 0, '1', 0x02, false},
    {"non-ASCII letter key keeps its US code", 0xE9, SDL_SCANCODE_2, 0, '2', 0x03, false},
    {"OEM key", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0, VK_OEM_1, 0x27, false},
    {"OEM key by layout (Dvorak: ; key types s)", SDLK_s, SDL_SCANCODE_SEMICOLON, 0, 'S', 0x27, false},
    {"OEM key by layout (AZERTY: M key types ,)", SDLK_COMMA, SDL_SCANCODE_M, 0, VK_OEM_COMMA, 0x32, false},
    {"grave", SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 0, VK_OEM_3, 0x29, false},
    {"ISO extra key", SDLK_LESS, SDL_SCANCODE_NONUSBACKSLASH, 0, VK_OEM_102, 0x56, false},
    {"F1", SDLK_F1, SDL_SCANCODE_F1, 0, VK_F1, 0x3B, false},
    {"F4", SDLK_F4, SDL_SCANCODE_F4, 0, VK_F4, 0x3E, false},
    {"F12", SDLK_F12, SDL_SCANCODE_F12, 0, VK_F12, 0x58, false},
    {"F13", SDLK_F13, SDL_SCANCODE_F13, 0, VK_F13, 0x64, false},
    {"F24", SDLK_F24, SDL_SCANCODE_F24, 0, VK_F24, 0x76, false},
    {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, VK_RETURN, 0x1C, false},
    {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM, VK_RETURN, 0x1C, true},
    {"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, VK_ESCAPE, 0x01, false},
    {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, VK_BACK, 0x0E, false},
    {"Space", SDLK_SPACE, SDL_SCANCODE_SPACE, 0, VK_SPACE, 0x39, false},
    {"left arrow", SDLK_LEFT, SDL_SCANCODE_LEFT, 0, VK_LEFT, 0x4B, true},
    {"up arrow", SDLK_UP, SDL_SCANCODE_UP, 0, VK_UP, 0x48, true},
    {"Page Down", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, VK_NEXT, 0x51, true},
    {"Delete", SDLK_DELETE, SDL_SCANCODE_DELETE, 0, VK_DELETE, 0x53, true},
    {"keypad 4, Num Lock on", SDLK_KP_4, SDL_SCANCODE_KP_4, KMOD_NUM, VK_NUMPAD4, 0x4B, false},
    {"keypad 4, Num Lock off", SDLK_KP_4, SDL_SCANCODE_KP_4, 0, VK_LEFT, 0x4B, false},
    {"keypad 0, Num Lock off", SDLK_KP_0, SDL_SCANCODE_KP_0, 0, VK_INSERT, 0x52, false},
    {"keypad point, Num Lock off", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0, VK_DELETE, 0x53, false},
    {"keypad point, Num Lock on", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NUM, VK_DECIMAL, 0x53, false},
    {"keypad divide", SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 0, VK_DIVIDE, 0x35, true},
    {"keypad multiply", SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 0, VK_MULTIPLY, 0x37, false},
    {"Num Lock", SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, 0, VK_NUMLOCK, 0x45, true},
    {"Pause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, 0, VK_PAUSE, 0x45, false},
    {"Print Screen", SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, 0, VK_SNAPSHOT, 0x37, true},
    {"Caps Lock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 0, VK_CAPITAL, 0x3A, false},
    {"left Shift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, VK_SHIFT, 0x2A, false},
    {"right Shift", SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, VK_SHIFT, 0x36, false},
    {"left Control", SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL, VK_CONTROL, 0x1D, false},
    {"right Control", SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL, VK_CONTROL, 0x1D, true},
    {"left Alt", SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT, VK_MENU, 0x38, false},
    {"right Alt", SDLK_RALT, SDL_SCANCODE_RALT, KMOD_RALT, VK_MENU, 0x38, true},
    {"left Windows key", SDLK_LGUI, SDL_SCANCODE_LGUI, 0, VK_LWIN, 0x5B, true},
    {"menu key", SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, 0, VK_APPS, 0x5D, true},
    {"volume up", SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, 0, VK_VOLUME_UP, 0x30, true},
};

} // namespace

TEST(SdlKeymap, TranslatesKeysAsWindowsReportsThem) {
    for (const KeyCase& c : kCases) {
        const SdlKeyInfo k = SdlKey_Translate(c.sym, c.scancode, c.mod);
        EXPECT_EQ(k.vk, c.vk) << c.name;
        EXPECT_EQ(k.scan, c.scan) << c.name;
        EXPECT_EQ(k.extended, c.extended) << c.name;
    }
}

TEST(SdlKeymap, KeysWithoutACodeAreNotReported) {
    EXPECT_EQ(SdlKey_Translate(SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0).vk, 0);
    EXPECT_EQ(SdlKey_Translate(SDLK_POWER, SDL_SCANCODE_POWER, 0).vk, 0);
    EXPECT_EQ(SdlKey_Translate(0, static_cast<SDL_Scancode>(SDL_NUM_SCANCODES), 0).vk, 0);
    EXPECT_EQ(SdlKey_Translate(0, static_cast<SDL_Scancode>(-1), 0).vk, 0);
}

TEST(SdlKeymap, EveryFunctionKeyInOrder) {
    const SDL_Scancode low[] = {SDL_SCANCODE_F1, SDL_SCANCODE_F2,  SDL_SCANCODE_F3,  SDL_SCANCODE_F4,
                                SDL_SCANCODE_F5, SDL_SCANCODE_F6,  SDL_SCANCODE_F7,  SDL_SCANCODE_F8,
                                SDL_SCANCODE_F9, SDL_SCANCODE_F10, SDL_SCANCODE_F11, SDL_SCANCODE_F12};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(SdlKey_Translate(0, low[i], 0).vk, VK_F1 + i);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(SdlKey_Translate(0, static_cast<SDL_Scancode>(SDL_SCANCODE_F13 + i), 0).vk, VK_F13 + i);
}
