// The input layer's handlers that the window messages call (main thread). They write the pending
// state of io.h; the next IO_StartFrame makes it visible.
#pragma once

#include <cstdint>

// Modifier bits the window adds from the key state.
constexpr int INPUT_MOD_SHIFT = 1;
constexpr int INPUT_MOD_ALT = 2;
constexpr int INPUT_MOD_CONTROL = 4;

// A key went down; repeat is set for an auto-repeated key-down (no new press).
void Input_KeyDown(int key, int modifiers, bool repeat);
void Input_KeyUp(int key, int modifiers);
// A character message: a UTF-16 code unit (a surrogate pair arrives as two calls).
void Input_Char(uint32_t character);
// The latest client position of the mouse.
void Input_MouseMove(int x, int y);
// Buttons 1-5; others are ignored.
void Input_MouseDown(int button, int x, int y);
void Input_MouseUp(int button, int x, int y);
// The wheel turned away from (up) or towards (down) the user by `amount` notches.
void Input_WheelUp(float amount);
void Input_WheelDown(float amount);
// Touch contacts in slots 0-9 (slot = device).
void Input_TouchDown(int slot, int x, int y);
void Input_TouchMove(int slot, int x, int y);
void Input_TouchUp(int slot, int x, int y);
// Clears the keyboard, visible and pending (the application was activated or deactivated).
void Input_ClearKeys();
// Clears one mouse button of device 0, visible and pending, without reporting a release;
// 0 clears every button of device 0 and its wheel.
void Input_ClearMouseButton(int button);
// Releases every held mouse button and touch contact, as if each had gone up (focus loss).
void Input_ReleaseHeldButtons();
