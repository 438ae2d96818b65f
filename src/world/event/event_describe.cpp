#include "world/event/event_describe.h"

#include <cstdio>

#include "runtime/asset_names.h"

namespace {

constexpr int32_t kAssetObject = 0;

const char* MouseSubtypeName(int32_t n, char* scratch, size_t size) {
    switch (n) {
    case 0:
        return "Left Button";
    case 1:
        return "Right Button";
    case 2:
        return "Middle Button";
    case 3:
        return "No Button";
    case 4:
        return "Left Pressed";
    case 5:
        return "Right Pressed";
    case 6:
        return "Middle Pressed";
    case 7:
        return "Left Released";
    case 8:
        return "Right Released";
    case 9:
        return "Middle Released";
    case 10:
        return "Mouse Enter";
    case 11:
        return "Mouse Leave";
    case 16:
        return "Joystick 1 Left";
    case 17:
        return "Joystick 1 Right";
    case 18:
        return "Joystick 1 Up";
    case 19:
        return "Joystick 1 Down";
    case 31:
        return "Joystick 2 Left";
    case 32:
        return "Joystick 2 Right";
    case 33:
        return "Joystick 2 Up";
    case 34:
        return "Joystick 2 Down";
    case 50:
        return "Glob Left Button";
    case 51:
        return "Glob Right Button";
    case 52:
        return "Glob Middle Button";
    case 53:
        return "Glob Left Pressed";
    case 54:
        return "Glob Right Pressed";
    case 55:
        return "Glob Middle Pressed";
    case 56:
        return "Glob Left Released";
    case 57:
        return "Glob Right Released";
    case 58:
        return "Glob Middle Released";
    case 60:
        return "Mouse Wheel Up";
    case 61:
        return "Mouse Wheel Down";
    default:
        break;
    }
    if (n >= 21 && n <= 28) {
        snprintf(scratch, size, "Joystick 1 Button %d", n - 20);
        return scratch;
    }
    if (n >= 36 && n <= 43) {
        snprintf(scratch, size, "Joystick 2 Button %d", n - 35);
        return scratch;
    }
    return "<unknown>";
}

const char* OtherSubtypeName(int32_t n, char* scratch, size_t size) {
    switch (n) {
    case 0:
        return "Outside Room";
    case 1:
        return "Intersect Boundary";
    case 2:
        return "Game Start";
    case 3:
        return "Game End";
    case 4:
        return "Room Start";
    case 5:
        return "Room End";
    case 6:
        return "No More Lives";
    case 7:
        return "Animation End";
    case 8:
        return "End Of Path";
    case 9:
        return "No More Health";
    case 30:
        return "Close Button";
    case 58:
        return "Animation Update";
    default:
        break;
    }
    if (n >= 10 && n <= 25) {
        snprintf(scratch, size, "User Defined %d", n - 10);
        return scratch;
    }
    if (n >= 40 && n <= 47) {
        snprintf(scratch, size, "Outside View %d", n - 40);
        return scratch;
    }
    if (n >= 50 && n <= 57) {
        snprintf(scratch, size, "Boundary View %d", n - 50);
        return scratch;
    }
    return "<unknown>";
}

const char* AsyncSubtypeName(int32_t n) {
    switch (n) {
    case 60:
        return "Image Loaded";
    case 61:
        return "Sound Loaded";
    case 62:
        return "HTTP";
    case 63:
        return "Dialog";
    case 67:
        return "Cloud";
    case 68:
        return "Networking";
    case 69:
        return "Steam";
    case 70:
        return "Social";
    case 71:
        return "Push";
    case 72:
        return "Save-Load";
    case 73:
        return "Audio Recording";
    case 74:
        return "Audio Playback";
    case 75:
        return "System Event";
    case 80:
        return "Audio Playback Ended";
    default:
        return "<unknown>";
    }
}

} // namespace

const char* Key_Describe(int32_t key) {
    thread_local char text[64];
    const char* fixed = nullptr;
    switch (key) {
    case 0:
        fixed = "<no key>";
        break;
    case 1:
        fixed = "<any key>";
        break;
    case 8:
        fixed = "<Backspace>";
        break;
    case 9:
        fixed = "<Tab>";
        break;
    case 13:
        fixed = "<Enter>";
        break;
    case 16:
        fixed = "<Shift>";
        break;
    case 17:
        fixed = "<Ctrl>";
        break;
    case 18:
        fixed = "<Alt>";
        break;
    case 27:
        fixed = "<Escape>";
        break;
    case 32:
        fixed = "<Space>";
        break;
    case 33:
        fixed = "<Page Up>";
        break;
    case 34:
        fixed = "<Page Down>";
        break;
    case 35:
        fixed = "<End>";
        break;
    case 36:
        fixed = "<Home>";
        break;
    case 37:
        fixed = "<Left>";
        break;
    case 38:
        fixed = "<Up>";
        break;
    case 39:
        fixed = "<Right>";
        break;
    case 40:
        fixed = "<Down>";
        break;
    case 45:
        fixed = "<Insert>";
        break;
    case 46:
        fixed = "<Delete>";
        break;
    case 106:
        fixed = "Keypad *";
        break;
    case 107:
        fixed = "Keypad +";
        break;
    case 109:
        fixed = "Keypad -";
        break;
    case 110:
        fixed = "Keypad .";
        break;
    case 111:
        fixed = "Keypad /";
        break;
    default:
        break;
    }
    if (fixed) {
        snprintf(text, sizeof text, "%s", fixed);
    } else if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90)) {
        snprintf(text, sizeof text, "%c-key", static_cast<char>(key));
    } else if (key >= 96 && key <= 105) {
        snprintf(text, sizeof text, "Keypad-%d", key - 96);
    } else if (key >= 112 && key <= 123) {
        snprintf(text, sizeof text, "F%d", key - 111);
    } else {
        snprintf(text, sizeof text, "<unknown>");
    }
    return text;
}

const char* Event_Describe(int32_t type, int32_t number) {
    thread_local char text[512];
    char scratch[64];
    switch (type) {
    case 0:
        snprintf(text, sizeof text, "Create Event");
        break;
    case 1:
        snprintf(text, sizeof text, "Destroy Event");
        break;
    case 2:
        snprintf(text, sizeof text, "Alarm Event for alarm %d", number);
        break;
    case 3:
        snprintf(text, sizeof text, " Step Event%d", number);
        break;
    // The collision event keeps the step's wording, with the other object's name.
    case 4:
        snprintf(text, sizeof text, " Step Event%s", Asset_GetName(number, kAssetObject));
        break;
    case 5:
        snprintf(text, sizeof text, "Keyboard Event for %s Key", Key_Describe(number));
        break;
    case 6:
        snprintf(text, sizeof text, "Mouse Event for %s", MouseSubtypeName(number, scratch, sizeof scratch));
        break;
    case 7:
        if (number > 59) {
            snprintf(text, sizeof text, "Async Event: %s", AsyncSubtypeName(number));
        } else {
            snprintf(text, sizeof text, "Other Event: %s", OtherSubtypeName(number, scratch, sizeof scratch));
        }
        break;
    case 8:
        snprintf(text, sizeof text, "Draw Event");
        break;
    case 9:
        snprintf(text, sizeof text, "Key Press Event for %s Key", Key_Describe(number));
        break;
    case 10:
        snprintf(text, sizeof text, "Key Release Event for %s Key", Key_Describe(number));
        break;
    case 14:
        snprintf(text, sizeof text, "PreCreate Event");
        break;
    default:
        snprintf(text, sizeof text, "<Unknown Event>");
        break;
    }
    return text;
}
