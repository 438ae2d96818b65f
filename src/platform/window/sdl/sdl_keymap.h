// SDL keys to Windows virtual-key codes and PC scan codes (set 1, as in a key message's lParam).
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>

struct SdlKeyInfo {
    uint8_t vk;   // 0: a key Windows has no code for (not reported)
    uint8_t scan; // set-1 scan code
    bool extended;
};

// The physical key (scan code) gives the code as on a US keyboard, the key's meaning in the
// active layout (key code) overrides it for letters and the OEM punctuation keys, as Windows'
// layouts do; the numeric keypad gives the navigation codes while Num Lock is off.
SdlKeyInfo SdlKey_Translate(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod);
