// The keyboard, joystick and mouse stages of the step: the frame's game-visible input state
// turned into the Keyboard (5), KeyPress (9), KeyRelease (10) and Mouse (6) events of instances.
// Every pass walks the runner's per-event object lists with a pass stamp of its own, so an instance
// made by an event of a pass gets nothing in it.
//
// LEAST(input) until the input devices land: no gestures, no debug-overlay checks and no gamepads
// (the joystick stage is empty). The pointer's room position goes through the views
// (MouseGetRoomX, draw/view_ports.h).
#pragma once

#include <cstdint>

// Keys 8 to 255 in order: Keyboard while held or pressed, KeyPress when pressed, KeyRelease when
// released; then the any-key (1) or no-key (0) event of each of the three kinds.
void KeyboardEvents();
void JoystickEvents();
// Pressed (4-6 under the pointer, 53-55 global), held (0-2, 50-52; 3 under the pointer when no
// button is held), released (7-9, 56-58), enter and leave (10, 11), wheel (60, 61).
void MouseEvents();

void KeyEvent_Keyboard(int32_t key);
void KeyEvent_Press(int32_t key);
void KeyEvent_Release(int32_t key);
void MouseEvent_All(int32_t number);
void MouseEvent_UnderPointer(int32_t number);
void MouseEvent_EnterLeave();
