// The SDL2 window backend. Only the files of this folder include SDL.
#pragma once

#include "platform/window/window.h"

#include <string>
#include <vector>

// Creates an SDL window (with OpenGL support, for the renderer); null with the reason in *error.
PlatformWindow* SdlWindow_Create(const WindowCreateParams& params, std::string* error);
// Whether SDL's video can start here (tried once per process, then remembered).
bool SdlVideo_Probe(std::string* error);
// The primary display's desktop size; false when SDL's video cannot start.
bool SdlVideo_ScreenSize(int* width, int* height);

// The pointer on the whole desktop and the held buttons (bits: left, right, middle, X1, X2) ->
// false while SDL's video is not running.
bool SdlWindow_DesktopMouse(int* x, int* y, uint32_t* buttons);
// The top-left corner of the display that shows the window.
void SdlWindow_MonitorOrigin(PlatformWindow* window, int* x, int* y);
// The refresh rate of the current mode of the display that shows the window (the first display
// without one); false when SDL's video cannot start. 0 when the mode does not say.
bool SdlVideo_RefreshRate(PlatformWindow* window, float* hertz);
// The paths of the loaded Mesa GL drivers (*_dri.so). Once an OpenGL window has loaded them they
// stay loaded for the process.
std::vector<std::string> SdlWindow_LoadedGlDrivers();
