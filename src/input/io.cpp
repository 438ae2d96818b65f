// The IO module's state: the pending copy the window messages write and the game-visible copy
// IO_StartFrame makes of it.
#include "input/io.h"

#include <atomic>
#include <cstring>

#include "base/main_thread.h"
#include "base/utf8.h"
#include "draw/window_state.h"

#include "input/input_handlers.h"
#include "platform/window/virtual_keys.h"
#include "platform/window/window.h"

namespace {

constexpr int kStringCapacity = 1024; // characters of the keyboard string

struct Keys {
    uint8_t held[IO_KEY_COUNT];
    uint8_t pressed[IO_KEY_COUNT];
    uint8_t released[IO_KEY_COUNT];
};

struct Device {
    int32_t x, y;
    uint8_t held[IO_MOUSE_BUTTONS];
    uint8_t pressed[IO_MOUSE_BUTTONS];
    uint8_t released[IO_MOUSE_BUTTONS];
    int32_t current; // button held now, 0 after the last release
    int32_t last;    // button pressed last
    bool wheelUp, wheelDown;
    float wheelY;
};

struct State {
    Keys keys;
    int32_t currentKey, lastKey, lastChar;
    Device devices[IO_DEVICE_COUNT];
};

State g_Visible;
State g_Pending;
int32_t g_PreviousKey = 0; // the pending current key before the latest key-down
// The keyboard string as code points, 0-terminated; one count for both copies.
uint32_t g_String[kStringCapacity + 1];
uint32_t g_PendingString[kStringCapacity + 1];
int32_t g_CharCount = 0;
uint32_t g_HighSurrogate = 0; // first half of a pair still waiting for its second
int32_t g_FrameCounter = 0;
char g_Utf8[kStringCapacity * 4 + 1];
std::atomic<bool> g_ClearRequested{false}; // asked by another thread, done by the next frame

bool ValidKey(int key) {
    return key >= 0 && key < IO_KEY_COUNT;
}
bool ValidButton(int button) {
    return button >= 1 && button <= IO_MOUSE_BUTTONS;
}
bool ValidDevice(int device) {
    return device >= 0 && device < IO_DEVICE_COUNT;
}

void ButtonDown(Device& d, int button) {
    const int i = button - 1;
    d.current = d.last = button;
    if (!d.held[i]) d.pressed[i] = 1;
    d.held[i] = 1;
}

// A press and release between two frame starts reports only the release. A button that was
// cleared (or went down outside the window) reports none.
void ButtonUp(Device& d, int button) {
    const int i = button - 1;
    d.current = 0;
    d.pressed[i] = 0;
    if (d.held[i]) d.released[i] = 1;
    d.held[i] = 0;
}

void ClearDevice(Device& d) {
    const int32_t x = d.x, y = d.y;
    d = Device{};
    d.x = x, d.y = y;
}

void AppendChar(uint32_t c) {
    g_Pending.lastChar = static_cast<int32_t>(c);
    // A full string restarts from its last character.
    if (g_CharCount >= kStringCapacity - 1) {
        const uint32_t last = g_CharCount > 0 ? g_PendingString[g_CharCount - 1] : 0;
        memset(g_PendingString, 0, sizeof g_PendingString);
        g_PendingString[0] = last;
        g_CharCount = 1;
    }
    if (c == 8) {
        if (g_CharCount > 0) --g_CharCount;
    } else if (c >= 32) {
        g_PendingString[g_CharCount++] = c;
    }
    g_PendingString[g_CharCount] = 0;
}

// Left and right Shift come from the key state, not from the messages (Shift's key messages
// carry only the generic code).
void DeriveSidedShift() {
    for (int key : {VK_LSHIFT, VK_RSHIFT}) {
        const bool down = platform::GetKeyState(key) < 0;
        if (down && g_Pending.keys.held[VK_SHIFT]) {
            g_Pending.keys.held[key] = 1;
            g_Pending.keys.released[key] = 0;
            if (!g_Visible.keys.held[key]) g_Pending.keys.pressed[key] = 1;
        } else {
            g_Pending.keys.held[key] = 0;
            g_Pending.keys.pressed[key] = 0;
            if (g_Visible.keys.held[key]) g_Pending.keys.released[key] = 1;
        }
    }
}

} // namespace

void IO_Init() {
    g_FrameCounter = 0;
    g_HighSurrogate = 0;
    g_ClearRequested = false;
    IO_Clear();
}

void IO_StartFrame() {
    if (g_ClearRequested.load(std::memory_order_relaxed) && g_ClearRequested.exchange(false)) IO_Clear();
    ++g_FrameCounter;
    State& v = g_Visible;
    State& p = g_Pending;
    memset(v.keys.pressed, 0, sizeof v.keys.pressed);
    memset(v.keys.released, 0, sizeof v.keys.released);

    DeriveSidedShift();
    v.lastChar = p.lastChar;
    memcpy(g_String, g_PendingString, sizeof g_String);
    v.lastKey = p.lastKey;
    v.currentKey = p.currentKey;
    memcpy(v.keys.held, p.keys.held, sizeof v.keys.held);
    for (int k = 0; k < IO_KEY_COUNT; ++k) {
        v.keys.pressed[k] = p.keys.pressed[k];
        v.keys.released[k] = p.keys.released[k];
    }
    memset(p.keys.pressed, 0, sizeof p.keys.pressed);
    memset(p.keys.released, 0, sizeof p.keys.released);

    for (int i = 0; i < IO_DEVICE_COUNT; ++i) {
        Device& vd = v.devices[i];
        Device& pd = p.devices[i];
        vd = pd;
        memset(pd.pressed, 0, sizeof pd.pressed);
        memset(pd.released, 0, sizeof pd.released);
        pd.wheelUp = pd.wheelDown = false;
        pd.wheelY = 0;
    }
    // The mouse deltas of this update (and the locked pointer back to the client centre).
    Window_UpdateMouseDelta(v.devices[0].x, v.devices[0].y);
}

// The input recorder's frame end joins here; the live state needs nothing at the end of a frame.
void IO_EndFrame() {}

// The -record and -playback file joins here with the input recorder.
void IO_EndRun() {}

void IO_Clear() {
    memset(g_String, 0, sizeof g_String);
    memset(g_PendingString, 0, sizeof g_PendingString);
    g_CharCount = 0;
    Input_ClearKeys();
    Input_ClearMouseButton(0);
}

void IO_RequestClear() {
    if (IsMainThread()) {
        IO_Clear();
    } else {
        g_ClearRequested.store(true);
    }
}

bool IO_KeyDown(int key) {
    return ValidKey(key) && g_Visible.keys.held[key];
}
bool IO_KeyPressed(int key) {
    return ValidKey(key) && g_Visible.keys.pressed[key];
}
bool IO_KeyReleased(int key) {
    return ValidKey(key) && g_Visible.keys.released[key];
}
int32_t IO_GetCurrentKey() {
    return g_Visible.currentKey;
}
int32_t IO_GetLastKey() {
    return g_Visible.lastKey;
}
int32_t IO_GetLastChar() {
    return g_Visible.lastChar;
}

const char* IO_GetKeyboardString() {
    char* out = g_Utf8;
    for (const uint32_t* c = g_String; *c; ++c) out += Utf8_Encode(*c, out);
    *out = 0;
    return g_Utf8;
}

bool IO_MouseButtonDown(int button, int device) {
    return ValidButton(button) && ValidDevice(device) && g_Visible.devices[device].held[button - 1];
}
bool IO_MouseButtonPressed(int button, int device) {
    return ValidButton(button) && ValidDevice(device) && g_Visible.devices[device].pressed[button - 1];
}
bool IO_MouseButtonReleased(int button, int device) {
    return ValidButton(button) && ValidDevice(device) && g_Visible.devices[device].released[button - 1];
}
int32_t IO_GetMouseButton(int device) {
    return ValidDevice(device) ? g_Visible.devices[device].current : 0;
}
int32_t IO_GetLastMouseButton(int device) {
    return ValidDevice(device) ? g_Visible.devices[device].last : 0;
}
bool IO_WheelUp(int device) {
    return ValidDevice(device) && g_Visible.devices[device].wheelUp;
}
bool IO_WheelDown(int device) {
    return ValidDevice(device) && g_Visible.devices[device].wheelDown;
}
float IO_GetWheelAmountY(int device) {
    return ValidDevice(device) ? g_Visible.devices[device].wheelY : 0.0f;
}
int32_t IO_GetDeviceX(int device) {
    return ValidDevice(device) ? g_Visible.devices[device].x : 0;
}
int32_t IO_GetDeviceY(int device) {
    return ValidDevice(device) ? g_Visible.devices[device].y : 0;
}
int32_t IO_GetFrameCounter() {
    return g_FrameCounter;
}
int32_t IO_GetWindowMouseX() {
    return IO_GetDeviceX(0);
}
int32_t IO_GetWindowMouseY() {
    return IO_GetDeviceY(0);
}

// [SECTION] Writes from scripts

void IO_SetKey(int32_t key) {
    if (key >= IO_KEY_COUNT) return;
    g_Visible.currentKey = g_Pending.currentKey = key;
}

void IO_SetLastKey(int32_t key) {
    g_Visible.lastKey = g_Pending.lastKey = key;
}

void IO_SetLastChar(char byte) {
    g_Visible.lastChar = g_Pending.lastChar = static_cast<signed char>(byte);
}

void IO_SetKeyboardString(const char* utf8) {
    int32_t count = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8 ? utf8 : "");
    while (*p && count < kStringCapacity) {
        uint32_t c = *p++;
        int more = 0;
        if (c >= 0xF8 || (c >= 0x80 && c < 0xC0)) {
            c = 0xFFFD; // no lead byte
        } else if (c >= 0xC0) {
            more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
            c &= 0x3Fu >> more;
            for (; more > 0 && (*p & 0xC0) == 0x80; --more) c = (c << 6) | (*p++ & 0x3F);
            if (more > 0 || c > 0x10FFFF) c = 0xFFFD; // cut short or out of range
        }
        g_PendingString[count++] = c;
    }
    g_PendingString[count] = 0;
    g_CharCount = count;
    memcpy(g_String, g_PendingString, sizeof g_String);
}

void IO_SetMouseButton(int32_t button, int device) {
    if (!ValidButton(button) || !ValidDevice(device)) return;
    g_Visible.devices[device].current = g_Pending.devices[device].current = button;
}

void IO_SetMouseLastButton(int32_t button, int device) {
    if (!ValidButton(button) || !ValidDevice(device)) return;
    g_Visible.devices[device].last = g_Pending.devices[device].last = button;
}

// [SECTION] Message handlers

void Input_KeyDown(int key, int, bool repeat) {
    if (!ValidKey(key)) return;
    State& p = g_Pending;
    g_PreviousKey = p.currentKey;
    p.currentKey = p.lastKey = key;
    if (!p.keys.held[key] && !repeat) p.keys.pressed[key] = 1;
    p.keys.held[key] = 1;
}

void Input_KeyUp(int key, int) {
    if (!ValidKey(key)) return;
    State& p = g_Pending;
    if (key == p.currentKey) {
        // Holding A, pressing and releasing B: the current key goes back to A.
        const bool previousHeld = ValidKey(g_PreviousKey) && p.keys.held[g_PreviousKey];
        p.currentKey = previousHeld && g_PreviousKey != key ? g_PreviousKey : 0;
    }
    if (p.keys.held[key]) {
        p.keys.held[key] = 0;
        p.keys.released[key] = 1;
    }
}

void Input_Char(uint32_t unit) {
    // Characters above U+FFFF arrive as two halves; the string keeps the whole code point.
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        g_HighSurrogate = unit;
        return;
    }
    uint32_t c = unit;
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        c = g_HighSurrogate ? 0x10000 + ((g_HighSurrogate - 0xD800) << 10) + (unit - 0xDC00) : 0xFFFD;
    }
    g_HighSurrogate = 0;
    AppendChar(c);
}

void Input_MouseMove(int x, int y) {
    g_Pending.devices[0].x = x;
    g_Pending.devices[0].y = y;
}

void Input_MouseDown(int button, int x, int y) {
    if (!ValidButton(button)) return;
    ButtonDown(g_Pending.devices[0], button);
}

void Input_MouseUp(int button, int x, int y) {
    if (!ValidButton(button)) return;
    ButtonUp(g_Pending.devices[0], button);
}

void Input_WheelUp(float amount) {
    g_Pending.devices[0].wheelUp = true;
    g_Pending.devices[0].wheelY = amount;
}

void Input_WheelDown(float amount) {
    g_Pending.devices[0].wheelDown = true;
    g_Pending.devices[0].wheelY = amount;
}

void Input_TouchDown(int slot, int x, int y) {
    if (!ValidDevice(slot)) return;
    Device& d = g_Pending.devices[slot];
    d.x = x, d.y = y;
    ButtonDown(d, 1);
}

void Input_TouchMove(int slot, int x, int y) {
    if (!ValidDevice(slot)) return;
    g_Pending.devices[slot].x = x;
    g_Pending.devices[slot].y = y;
}

void Input_TouchUp(int slot, int x, int y) {
    if (!ValidDevice(slot)) return;
    Device& d = g_Pending.devices[slot];
    d.x = x, d.y = y;
    ButtonUp(d, 1);
}

void Input_ClearKeys() {
    for (State* s : {&g_Visible, &g_Pending}) {
        s->keys = Keys{};
        s->currentKey = s->lastKey = s->lastChar = 0;
    }
    g_PreviousKey = 0;
}

void Input_ClearMouseButton(int button) {
    if (button == 0) {
        ClearDevice(g_Visible.devices[0]);
        ClearDevice(g_Pending.devices[0]);
        return;
    }
    if (!ValidButton(button)) return;
    for (State* s : {&g_Visible, &g_Pending}) {
        Device& d = s->devices[0];
        d.held[button - 1] = d.pressed[button - 1] = d.released[button - 1] = 0;
    }
}

void Input_ReleaseHeldButtons() {
    for (Device& d : g_Pending.devices) {
        for (int b = 1; b <= IO_MOUSE_BUTTONS; ++b) {
            if (d.held[b - 1]) ButtonUp(d, b);
        }
    }
}
