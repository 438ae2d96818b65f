// Input state services the runner host calls.
#pragma once

// Clears all keyboard, mouse and text-input state (after an error report, before a saved game's
// room change).
void IO_Clear();
// The end-of-run step: closes the -record or -playback file.
void IO_EndRun();
