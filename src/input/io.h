// The runner's keyboard and mouse state (the IO module).
//
// Window messages write into a pending copy of the state at any time between frames; once per
// frame, before the step, IO_StartFrame turns the pending copy into the game-visible state, which
// every reader sees unchanged for the whole frame. So the pressed and released flags of a key or
// button live for exactly one frame, and input that arrives while frame N runs shows in frame N+1.
// Key codes are Windows virtual-key codes 0-255; mouse buttons 1 left, 2 right, 3 middle, 4 X1,
// 5 X2; devices 0-9 (device 0 is the mouse and the first touch contact). Main thread only.
#pragma once

#include <cstdint>

constexpr int IO_KEY_COUNT = 256;
constexpr int IO_MOUSE_BUTTONS = 5;
constexpr int IO_DEVICE_COUNT = 10;

// Input start-up ("IO Init"): clears everything as IO_Clear does.
void IO_Init();
// Start of a frame's input (in the frame's "IO&Brelo" section): pending -> game-visible.
void IO_StartFrame();
// End of a frame's input, after the step and draw.
void IO_EndFrame();
// The end-of-run step: closes the -record or -playback file.
void IO_EndRun();
// Clears all keyboard, mouse and text-input state, visible and pending (after an error report,
// before a saved game's room change).
void IO_Clear();
// IO_Clear on the main thread; on another thread (an error report of a worker) only asks for it:
// the next IO_StartFrame clears first.
void IO_RequestClear();

// Game-visible state. Out-of-range keys, buttons and devices read as false / 0.
bool IO_KeyDown(int key);
bool IO_KeyPressed(int key);
bool IO_KeyReleased(int key);
int32_t IO_GetCurrentKey(); // the latest key pressed that is still down, else 0
int32_t IO_GetLastKey();
int32_t IO_GetLastChar();
// The typed text as UTF-8 (at most 1024 characters), in a buffer overwritten by the next call.
const char* IO_GetKeyboardString();
bool IO_MouseButtonDown(int button, int device);
bool IO_MouseButtonPressed(int button, int device);
bool IO_MouseButtonReleased(int button, int device);
int32_t IO_GetMouseButton(int device); // the button held now, 0 after the last release
int32_t IO_GetLastMouseButton(int device);
bool IO_WheelUp(int device);
bool IO_WheelDown(int device);
float IO_GetWheelAmountY(int device); // notches (delta / 120); the horizontal amount is 0 here
int32_t IO_GetDeviceX(int device);
int32_t IO_GetDeviceY(int device);
// Device 0's position in the window's client area.
int32_t IO_GetWindowMouseX();
int32_t IO_GetWindowMouseY();

// Writes from scripts (the built-in variables). Each sets the game-visible state and the pending
// copy, so the value holds until new input replaces it.
void IO_SetKey(int32_t key); // the key held; 256 and above keep the key held before
void IO_SetLastKey(int32_t key);
void IO_SetLastChar(char byte); // one byte, taken as a signed character code
// The typed text: up to 1024 characters decoded from UTF-8 (a malformed sequence is U+FFFD);
// null empties it.
void IO_SetKeyboardString(const char* utf8);
// The button held, and the last button pressed: buttons 1 to 5 of devices 0 to 9; anything else
// is ignored.
void IO_SetMouseButton(int32_t button, int device);
void IO_SetMouseLastButton(int32_t button, int device);
int32_t IO_GetFrameCounter();
