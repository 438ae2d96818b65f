// The display as the frame loop and the window procedure see it: device start-up, frames and
// presents, the refresh rate and the present interval, and the checks of a display reset.
//
// Until the renderer is built the display draws nothing. It has no vertical-blank timing, so it
// reports the fallback to sleep-based timing and the frame loop's sleep paces every frame; a
// present only records its time and, on the first shown frame, shows the game window.
#pragma once

#include <cstdint>

class PlatformWindow;

// Creates the device and swap chain for the window -> false when that fails (the start-up stages
// after "Init Graphics" are then skipped).
bool GR_D3D_Init(PlatformWindow* window, int width, int height, uint32_t optionFlags);
// Whether a display exists (GR_D3D_Init succeeded and the display was not shut down).
bool Display_Exists();
// The back buffer's size: the size GR_D3D_Init was given (640 x 480 before).
int Display_BackBufferWidth();
int Display_BackBufferHeight();
// Shuts the display down (runner shut-down).
void Display_Shutdown();

// Starts a display frame.
void GR_D3D_StartFrame();
// Presents -> false without a display. Records the time just before presenting; with `show` the
// back buffer is flipped (waiting for the present interval), else only the wait of the timing
// method is done. The first shown frame makes the game window visible.
bool GR_D3D_Present(bool show);
// Timing_Time recorded by the last GR_D3D_Present just before it presented.
int64_t Display_PresentStartTime();
// Frames shown since the display started.
int64_t Display_FramesShown();

// Checks the display while the reset countdown runs.
void Display_Check();
// The frame interval from the swap chain's frame statistics (timing method 3 only) -> -1 when
// there is none.
int64_t Display_GetFrameInterval();
// The display's refresh rate in hertz.
int32_t Display_RefreshRate();
// Set once the display has fallen back from vertical-blank timing to sleep-based timing.
bool Display_VsyncFallback();

extern bool g_VSync;              // the vertical-sync option
extern int32_t g_PresentInterval; // display refreshes a present waits for (0: none)

// The sprite cache's trim (sprites unused for 3 frames while over budget), the texture-group
// loader's and the video player's per-frame work.
void SpriteCache_Trim();
void TextureLoadManager_Update();
void Video_Tick();
