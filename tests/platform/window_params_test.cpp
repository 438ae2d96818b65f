// Packing of message parameters and the hands of the modifier keys.
#include "platform/window/window.h"

#include <gtest/gtest.h>

TEST(WindowParams, ClientCoordinatesAreSigned16Bit) {
    struct Case {
        int x, y;
    };
    for (const Case c : {Case{0, 0}, Case{639, 479}, Case{-1, -20}, Case{32767, -32768}, Case{-300, 5000}}) {
        const intptr_t lp = MAKELPARAM(c.x, c.y);
        EXPECT_GE(lp, 0) << "packed zero-extended, as Windows does";
        EXPECT_EQ(GET_X_LPARAM(lp), c.x);
        EXPECT_EQ(GET_Y_LPARAM(lp), c.y);
    }
    // LOWORD of a negative coordinate is its 16-bit pattern, which is why GET_X_LPARAM exists.
    EXPECT_EQ(LOWORD(static_cast<uint64_t>(MAKELPARAM(-1, 0))), 0xFFFF);
}

TEST(WindowParams, WheelAndXButtonWords) {
    const uintptr_t down = MAKEWPARAM(MK_LBUTTON | MK_SHIFT, -WHEEL_DELTA * 2);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(down), -240);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(down), MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(MAKEWPARAM(0, WHEEL_DELTA)), 120);
    EXPECT_EQ(GET_XBUTTON_WPARAM(MAKEWPARAM(MK_XBUTTON2, XBUTTON2)), XBUTTON2);
}

TEST(WindowParams, KeyMessageBits) {
    struct Case {
        uint32_t scan;
        bool extended, alt, previous, up;
        uint32_t expected;
    };
    const Case cases[] = {
        {0x1E, false, false, false, false, 0x001E0001}, // A pressed
        {0x1E, false, false, true, false, 0x401E0001},  // A auto-repeated
        {0x1E, false, false, true, true, 0xC01E0001},   // A released
        {0x1D, true, false, false, false, 0x011D0001},  // right Control pressed
        {0x3E, false, true, false, false, 0x203E0001},  // F4 with Alt (WM_SYSKEYDOWN)
        {0x38, true, false, true, true, 0xC1380001},    // right Alt released
    };
    for (const Case& c : cases) {
        const intptr_t lp = KeyMessageLParam(c.scan, c.extended, c.alt, c.previous, c.up);
        EXPECT_EQ(static_cast<uint32_t>(lp), c.expected) << std::hex << c.expected;
        EXPECT_EQ(KeyLParam_ScanCode(lp), c.scan);
        EXPECT_EQ(KeyLParam_IsExtended(lp), c.extended);
        EXPECT_EQ(KeyLParam_IsRepeat(lp), c.previous);
        EXPECT_EQ((HIWORD(static_cast<uint64_t>(lp)) & KF_ALTDOWN) != 0, c.alt);
    }
}

TEST(WindowParams, SidedModifierFromLParam) {
    struct Case {
        int vk;
        intptr_t lp;
        int sided;
    };
    const Case cases[] = {
        {VK_SHIFT, KeyMessageLParam(SCAN_LSHIFT, false, false, false, false), VK_LSHIFT},
        {VK_SHIFT, KeyMessageLParam(SCAN_RSHIFT, false, false, false, false), VK_RSHIFT},
        {VK_CONTROL, KeyMessageLParam(0x1D, false, false, false, false), VK_LCONTROL},
        {VK_CONTROL, KeyMessageLParam(0x1D, true, false, false, true), VK_RCONTROL},
        {VK_MENU, KeyMessageLParam(0x38, false, true, false, false), VK_LMENU},
        {VK_MENU, KeyMessageLParam(0x38, true, true, false, false), VK_RMENU},
        {VK_RETURN, KeyMessageLParam(0x1C, true, false, false, false), VK_RETURN}, // keypad Enter stays
    };
    for (const Case& c : cases) EXPECT_EQ(VirtualKey_Sided(c.vk, c.lp), c.sided) << c.vk;
    // The runner's own derivation for Control and Alt: 0xA2 / 0xA4 plus the extended bit.
    EXPECT_EQ(0xA2 + KeyLParam_IsExtended(cases[3].lp), VK_RCONTROL);
    EXPECT_EQ(0xA4 + KeyLParam_IsExtended(cases[4].lp), VK_LMENU);
}
