#include "input/input_events.h"

#include "base/profiler_hook.h"
#include "draw/view_ports.h"
#include "input/io.h"
#include "world/event/event.h"
#include "world/event/event_pass.h"
#include "world/event/perform_event.h"
#include "world/instance.h"

namespace {

constexpr int32_t kFirstEventKey = 8; // codes 0-7 raise no events of their own
constexpr int32_t kMouseEnter = 10;
constexpr int32_t kMouseLeave = 11;

// The pointer position of this mouse pass.
float g_PointerX = 0, g_PointerY = 0;

bool UnderPointer(CInstance* instance) {
    return instance->CollidePoint(g_PointerX, g_PointerY, true);
}

void PerformIfUnder(CInstance* instance, int32_t, void* context) {
    if (UnderPointer(instance))
        PerformEventGuarded(instance, instance, EVENT_MOUSE, *static_cast<int32_t*>(context));
}

// Bits 0-1: 1 over, 2 not over (0 before the first check); bits 2-3: what changed.
void UpdateMouseOver(CInstance* instance, int32_t, void* context) {
    const uint64_t stamp = *static_cast<uint64_t*>(context);
    // The instance's stamp marks it as updated in this pass (it stays no newer than later passes).
    if (instance->m_creationStamp == stamp) return;
    instance->m_creationStamp = stamp;
    const int16_t v = UnderPointer(instance) ? 1 : 2;
    instance->m_nMouseOver = static_cast<int16_t>((((instance->m_nMouseOver & 3) ^ v) << 2) | v);
}

void PerformEnter(CInstance* instance, int32_t, void*) {
    if ((instance->m_nMouseOver & 0x5) == 0x5)
        PerformEventGuarded(instance, instance, EVENT_MOUSE, kMouseEnter);
}
void PerformLeave(CInstance* instance, int32_t, void*) {
    if ((instance->m_nMouseOver & 0xA) == 0xA)
        PerformEventGuarded(instance, instance, EVENT_MOUSE, kMouseLeave);
}

} // namespace

void KeyEvent_Keyboard(int32_t key) {
    Event_Pass(EVENT_KEYBOARD, key);
}
void KeyEvent_Press(int32_t key) {
    Event_Pass(EVENT_KEYPRESS, key);
}
void KeyEvent_Release(int32_t key) {
    Event_Pass(EVENT_KEYRELEASE, key);
}

void KeyboardEvents() {
    bool anyHeld = false, anyPressed = false, anyReleased = false;
    for (int32_t key = kFirstEventKey; key < IO_KEY_COUNT; ++key) {
        const bool pressed = IO_KeyPressed(key);
        if (IO_KeyDown(key) || pressed) {
            anyHeld = true;
            KeyEvent_Keyboard(key);
        }
        if (pressed) {
            anyPressed = true;
            KeyEvent_Press(key);
        }
        if (IO_KeyReleased(key)) {
            anyReleased = true;
            KeyEvent_Release(key);
        }
    }
    KeyEvent_Keyboard(anyHeld ? 1 : 0);
    KeyEvent_Press(anyPressed ? 1 : 0);
    KeyEvent_Release(anyReleased ? 1 : 0);
}

// The gamepads' button and axis events join here with the gamepad layer.
void JoystickEvents() {}

void MouseEvent_All(int32_t number) {
    Event_Pass(EVENT_MOUSE, number);
}

void MouseEvent_UnderPointer(int32_t number) {
    Event_WalkList(EVENT_MOUSE, number, Event_TakePassStamp(), INSTFLAG_EVENT_EXCLUDED, PerformIfUnder,
                   &number);
}

void MouseEvent_EnterLeave() {
    uint64_t stamp = Event_TakePassStamp();
    Event_WalkList(EVENT_MOUSE, kMouseEnter, stamp, INSTFLAG_EVENT_EXCLUDED, UpdateMouseOver, &stamp);
    Event_WalkList(EVENT_MOUSE, kMouseLeave, stamp, INSTFLAG_EVENT_EXCLUDED, UpdateMouseOver, &stamp);
    const uint64_t events = Event_TakePassStamp();
    Event_WalkList(EVENT_MOUSE, kMouseEnter, events, INSTFLAG_EVENT_EXCLUDED, PerformEnter, nullptr);
    Event_WalkList(EVENT_MOUSE, kMouseLeave, events, INSTFLAG_EVENT_EXCLUDED, PerformLeave, nullptr);
}

void MouseEvents() {
    ProfilerStageScope section(PROFILE_STAGE_HANDLE_MOUSE);
    // The gesture pass runs first here with gestures.
    g_PointerX = static_cast<float>(MouseGetRoomX(0));
    g_PointerY = static_cast<float>(MouseGetRoomY(0));
    for (int32_t button = 1; button <= 3; ++button) {
        if (!IO_MouseButtonPressed(button, 0)) continue;
        MouseEvent_UnderPointer(3 + button);
        MouseEvent_All(52 + button);
    }
    bool anyHeld = false;
    for (int32_t button = 1; button <= 3; ++button) {
        if (!IO_MouseButtonDown(button, 0) && !IO_MouseButtonPressed(button, 0)) continue;
        anyHeld = true;
        MouseEvent_UnderPointer(button - 1);
        MouseEvent_All(49 + button);
    }
    if (!anyHeld) MouseEvent_UnderPointer(3);
    for (int32_t button = 1; button <= 3; ++button) {
        if (!IO_MouseButtonReleased(button, 0)) continue;
        MouseEvent_UnderPointer(6 + button);
        MouseEvent_All(55 + button);
    }
    MouseEvent_EnterLeave();
    if (IO_WheelUp(0)) MouseEvent_All(60);
    if (IO_WheelDown(0)) MouseEvent_All(61);
}
