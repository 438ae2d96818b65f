// The main window as the drawing built-ins see it: full screen, caption, cursor.
#pragma once

bool Window_GetFullscreen();
// Switches the main window between full screen and windowed; the shared window record follows.
void Window_SetFullscreen(bool on);
// Sets the caption (force: even when the text is unchanged).
void Window_SetCaption(const char* text, bool force);
