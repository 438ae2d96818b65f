// The built-in variables the input state answers, and the input layer's other registrations.
#include "input/input_hooks.h"

#include "input/io.h"
#include "runtime/error_show.h"
#include "runtime/string_record.h"
#include "runtime/value.h"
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

// Room coordinates wait for the views: without them a room point is the window point.
bool GV_MouseX(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, IO_GetDeviceX(0));
}
bool GV_MouseY(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, IO_GetDeviceY(0));
}
bool GV_MouseButton(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, IO_GetMouseButton(0));
}
bool GV_MouseLastbutton(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, IO_GetLastMouseButton(0));
}
bool GV_KeyboardKey(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, IO_GetCurrentKey());
}
bool GV_KeyboardLastkey(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, IO_GetLastKey());
}
bool GV_KeyboardLastchar(BRObjectBase*, int32_t, RValue* out) {
    const uint32_t c = static_cast<uint32_t>(IO_GetLastChar());
    char text[5] = {};
    if (c < 0x80) {
        text[0] = static_cast<char>(c);
    } else if (c < 0x800) {
        text[0] = static_cast<char>(0xC0 | (c >> 6));
        text[1] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text[0] = static_cast<char>(0xE0 | (c >> 12));
        text[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text[2] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text[0] = static_cast<char>(0xF0 | ((c >> 18) & 0x07));
        text[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text[3] = static_cast<char>(0x80 | (c & 0x3F));
    }
    return Text(out, text);
}
bool GV_KeyboardString(BRObjectBase*, int32_t, RValue* out) {
    return Text(out, IO_GetKeyboardString());
}

} // namespace

void Input_RegisterHooks() {
    // LEAST(input): the input state takes no writes from scripts yet; the setters wait for the
    // input built-ins.
    BuiltinVariable_Provide("mouse_x", GV_MouseX, nullptr);
    BuiltinVariable_Provide("mouse_y", GV_MouseY, nullptr);
    BuiltinVariable_Provide("mouse_button", GV_MouseButton, BuiltinVariable_WaitingSetter);
    BuiltinVariable_Provide("mouse_lastbutton", GV_MouseLastbutton, BuiltinVariable_WaitingSetter);
    BuiltinVariable_Provide("keyboard_key", GV_KeyboardKey, BuiltinVariable_WaitingSetter);
    BuiltinVariable_Provide("keyboard_lastkey", GV_KeyboardLastkey, BuiltinVariable_WaitingSetter);
    BuiltinVariable_Provide("keyboard_lastchar", GV_KeyboardLastchar, BuiltinVariable_WaitingSetter);
    BuiltinVariable_Provide("keyboard_string", GV_KeyboardString, BuiltinVariable_WaitingSetter);
    g_ErrorShowHooks.clearInput = IO_RequestClear;
}
