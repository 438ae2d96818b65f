// The pause event: raised when the game window is deactivated by another program, registered for
// the next frame and unregistered the frame after, so a game can react once per deactivation.
#pragma once

// Any thread.
void PauseEvent_Raise();
// Once per frame, in the frame's input section: a raise since the last call registers the event
// for this frame ("Pause event has been registered for this frame\n"); otherwise a registered
// event is unregistered ("Pause event has been unregistered\n"). Both lines go to the debug console.
void PauseEvent_Update();
// Whether the event is registered for the current frame.
bool PauseEvent_IsRegistered();
// Forgets both states (game end).
void PauseEvent_Reset();
