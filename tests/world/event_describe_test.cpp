#include <gtest/gtest.h>

#include <string>

#include "runtime/asset_names.h"
#include "world/event/event_describe.h"

namespace {

TEST(EventDescribe, KeyTexts) {
    struct Case {
        int32_t key;
        const char* text;
    };
    const Case cases[] = {
        {0, "<no key>"},   {1, "<any key>"},  {8, "<Backspace>"}, {13, "<Enter>"},   {27, "<Escape>"},
        {32, "<Space>"},   {33, "<Page Up>"}, {40, "<Down>"},     {46, "<Delete>"},  {48, "0-key"},
        {57, "9-key"},     {65, "A-key"},     {90, "Z-key"},      {96, "Keypad-0"},  {97, "Keypad-1"},
        {105, "Keypad-9"}, {106, "Keypad *"}, {108, "<unknown>"}, {111, "Keypad /"}, {112, "F1"},
        {113, "F2"},       {123, "F12"},      {124, "<unknown>"}, {58, "<unknown>"}, {-1, "<unknown>"},
    };
    for (const Case& c : cases) EXPECT_STREQ(Key_Describe(c.key), c.text) << c.key;
}

TEST(EventDescribe, EventTexts) {
    Asset_RegisterNameLookup(0,
                             [](int32_t index) -> const char* { return index == 4 ? "obj_wall" : nullptr; });
    struct Case {
        int32_t type;
        int32_t number;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "Create Event"},
        {1, 0, "Destroy Event"},
        {2, 11, "Alarm Event for alarm 11"},
        {3, 2, " Step Event2"},
        {4, 4, " Step Eventobj_wall"},
        {4, 9, " Step Event<undefined>"},
        {5, 65, "Keyboard Event for A-key Key"},
        {6, 0, "Mouse Event for Left Button"},
        {6, 11, "Mouse Event for Mouse Leave"},
        {6, 21, "Mouse Event for Joystick 1 Button 1"},
        {6, 28, "Mouse Event for Joystick 1 Button 8"},
        {6, 43, "Mouse Event for Joystick 2 Button 8"},
        {6, 58, "Mouse Event for Glob Middle Released"},
        {6, 61, "Mouse Event for Mouse Wheel Down"},
        {6, 20, "Mouse Event for <unknown>"},
        {7, 0, "Other Event: Outside Room"},
        {7, 10, "Other Event: User Defined 0"},
        {7, 25, "Other Event: User Defined 15"},
        {7, 26, "Other Event: <unknown>"},
        {7, 47, "Other Event: Outside View 7"},
        {7, 50, "Other Event: Boundary View 0"},
        {7, 58, "Other Event: Animation Update"},
        {7, 59, "Other Event: <unknown>"},
        {7, 60, "Async Event: Image Loaded"},
        {7, 62, "Async Event: HTTP"},
        {7, 64, "Async Event: <unknown>"},
        {7, 80, "Async Event: Audio Playback Ended"},
        {8, 0, "Draw Event"},
        {9, 13, "Key Press Event for <Enter> Key"},
        {10, 112, "Key Release Event for F1 Key"},
        {11, 0, "<Unknown Event>"},
        {14, 0, "PreCreate Event"},
        {-1, 0, "<Unknown Event>"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(Event_Describe(c.type, c.number), c.text) << c.type << "/" << c.number;
    Asset_RegisterNameLookup(0, nullptr);
}

} // namespace
