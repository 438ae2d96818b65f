// The built-in variables the input state answers, and the input layer's other registrations.
#include "input/input_hooks.h"

#include "base/utf8.h"
#include "draw/view_ports.h"
#include "input/io.h"
#include "io/window_to_room.h"
#include "runtime/error_show.h"
#include "runtime/object_base.h"
#include "runtime/string_record.h"
#include "runtime/value.h"
#include "world/instance.h"
#include "world/variable_builtin.h"

namespace {

inline bool Real(RValue* out, double d) {
    RValue_AssignReal(out, d);
    return true;
}
inline bool Text(RValue* out, const char* text) {
    RValue_SetString(out, text ? text : "");
    return true;
}

// Whether self is an instance on a screen-space UI layer (its mouse position is the window's
// through the mouse transform, a fraction).
bool OnScreenSpaceLayer(const BRObjectBase* self) {
    return self && self->m_objectKind == OBJECT_KIND_INSTANCE &&
           (static_cast<const CInstance*>(self)->m_Instflags & INSTFLAG_SCREEN_UI_LAYER);
}

bool GV_MouseX(BRObjectBase* self, int32_t, RValue* out) {
    const int32_t x = IO_GetWindowMouseX(), y = IO_GetWindowMouseY();
    if (OnScreenSpaceLayer(self)) return Real(out, WindowToRoomX(x, y));
    return Real(out, MouseGetRoomX(0));
}
bool GV_MouseY(BRObjectBase* self, int32_t, RValue* out) {
    const int32_t x = IO_GetWindowMouseX(), y = IO_GetWindowMouseY();
    if (OnScreenSpaceLayer(self)) return Real(out, WindowToRoomY(x, y));
    return Real(out, MouseGetRoomY(0));
}
bool GV_MouseButton(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, IO_GetMouseButton(0));
}
bool SV_MouseButton(BRObjectBase*, int32_t, const RValue* value) {
    IO_SetMouseButton(BuiltinValue_Round(BuiltinValue_Number(value)), 0);
    return true;
}
bool GV_MouseLastbutton(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, IO_GetLastMouseButton(0));
}
bool SV_MouseLastbutton(BRObjectBase*, int32_t, const RValue* value) {
    IO_SetMouseLastButton(BuiltinValue_Round(BuiltinValue_Number(value)), 0);
    return true;
}
bool GV_KeyboardKey(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, IO_GetCurrentKey());
}
bool SV_KeyboardKey(BRObjectBase*, int32_t, const RValue* value) {
    IO_SetKey(BuiltinValue_Round(BuiltinValue_Number(value)));
    return true;
}
bool GV_KeyboardLastkey(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, IO_GetLastKey());
}
bool SV_KeyboardLastkey(BRObjectBase*, int32_t, const RValue* value) {
    IO_SetLastKey(BuiltinValue_Round(BuiltinValue_Number(value)));
    return true;
}
bool GV_KeyboardLastchar(BRObjectBase*, int32_t, RValue* out) {
    const uint32_t c = static_cast<uint32_t>(IO_GetLastChar());
    char text[5] = {};
    Utf8_Encode(c, text);
    return Text(out, text);
}
// A string with text hands its first byte on (the empty string its terminating 0); other values
// change nothing.
bool SV_KeyboardLastchar(BRObjectBase*, int32_t, const RValue* value) {
    if ((value->kind & KIND_MASK) != VALUE_STRING) return true;
    if (const char* text = RValue_GetCString(value)) IO_SetLastChar(text[0]);
    return true;
}
bool GV_KeyboardString(BRObjectBase*, int32_t, RValue* out) {
    return Text(out, IO_GetKeyboardString());
}
bool SV_KeyboardString(BRObjectBase*, int32_t, const RValue* value) {
    IO_SetKeyboardString((value->kind & KIND_MASK) == VALUE_STRING ? RValue_GetCString(value) : nullptr);
    return true;
}

} // namespace

void Input_RegisterHooks() {
    BuiltinVariable_Provide("mouse_x", GV_MouseX, nullptr);
    BuiltinVariable_Provide("mouse_y", GV_MouseY, nullptr);
    BuiltinVariable_Provide("mouse_button", GV_MouseButton, SV_MouseButton);
    BuiltinVariable_Provide("mouse_lastbutton", GV_MouseLastbutton, SV_MouseLastbutton);
    BuiltinVariable_Provide("keyboard_key", GV_KeyboardKey, SV_KeyboardKey);
    BuiltinVariable_Provide("keyboard_lastkey", GV_KeyboardLastkey, SV_KeyboardLastkey);
    BuiltinVariable_Provide("keyboard_lastchar", GV_KeyboardLastchar, SV_KeyboardLastchar);
    BuiltinVariable_Provide("keyboard_string", GV_KeyboardString, SV_KeyboardString);
    // An error report of a worker thread only asks for the clear; the next frame does it.
    g_ErrorShowHooks.clearInput = IO_RequestClear;
    // The window and view mappings read the devices' window positions.
    g_MouseStateHooks.windowPosition = [](int32_t device, int32_t* x, int32_t* y) {
        if (device < 0 || device >= IO_DEVICE_COUNT) return false;
        *x = IO_GetDeviceX(device);
        *y = IO_GetDeviceY(device);
        return true;
    };
}
