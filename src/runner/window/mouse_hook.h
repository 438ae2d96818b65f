// The live-wallpaper mode's desktop mouse and frame timer.
//
// The wallpaper window lies behind the desktop's icons and never gets the mouse, so while the
// mouse hook is installed every change of the desktop pointer (platform/window/desktop_mouse.h)
// reaches Runner_WndProc as a mouse message with the position relative to the window's monitor.
// The main loop then runs in timer-wait mode: it waits up to 33 ms at a time for messages and runs
// a frame whenever the one-frame timer has expired (Runner_FrameTimerProc), and the frame's own
// wait section is switched off. Main thread only.
#pragma once

// On: prints "#######!!!!!####### Hooking Mouse Input\n" on the error console, installs the hook,
// enters timer-wait mode, switches the frame's wait section off (switching the hook off does not
// switch it on again) and arms the timer. Off: removes the hook and the timer and leaves
// timer-wait mode. Asking for the state already in force does nothing.
void Runner_SetMouseHook(bool on);
bool MouseHook_Installed();
// Arms the timer once for one frame at the game speed; nothing without the hook.
void Runner_ArmFrameTimer();
// The timer's completion: Runner_Frame, then the timer is armed again.
void Runner_FrameTimerProc();
// One turn of the main loop in timer-wait mode: the desktop mouse is polled, then the frame runs
// when the timer has expired, else messages are waited for up to 33 ms (never past the timer).
void Runner_TimerWaitStep();
// Hands the changes of the desktop pointer since the last poll to Runner_WndProc.
void MouseHook_Poll();
