// The drawing size of the back buffer for the current room, and the window's default size it is
// compared with (the size the application surface was last made with).
#pragma once

#include <cstdint>

// Recorded when the application surface is made; -1 x -1 before.
void Window_SetDefaultSize(int32_t width, int32_t height);
void Window_GetDefaultSize(int32_t* width, int32_t* height);

// With views the largest port right and bottom over the visible views (each at least 8), else the
// room's size, each limited to the display's; when that differs from the window's default size it
// becomes the back buffer's drawing size. Called at room start and when a saved game is restored.
void Runner_SizeScreenForRoom();
