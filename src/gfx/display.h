// The display as the frame loop and the window procedure see it: the device and its start-up,
// frames and presents, the refresh rate and the present interval, and the checks of a display
// reset.
//
// LEAST(gfx): the device (the GPU stand-in of platform/gpu, offscreen when the window has no
// surface, the null device when no OpenGL context can be made) with a swap chain of the window's
// size at start-up, GR_D3D_Init in its order, frame start (fallback textures bound, the screen
// texture as target) and end (flush, end of the batch's frame), and a present that copies the
// screen texture to the swap chain. Resizes, display resets, device-loss recovery, vertical-blank
// timing and pacing come with the display proper: until then it reports the fallback to
// sleep-based timing and the frame loop's sleep paces every frame; the first shown frame shows the
// game window.
#pragma once

#include <cstdint>

class PlatformWindow;
namespace gpu {
class Device;
class Context;
class RenderTargetView;
class DepthStencilView;
} // namespace gpu

// The device and its immediate context; null without a display.
extern gpu::Device* GR_D3D_Device;
extern gpu::Context* GR_D3D_Context;
// Raised whenever a device is made: device objects made under another generation are stale.
extern uint32_t g_DeviceGeneration;
// The swap chain's buffers: 640 x 480 until the display sets them.
int Display_BackBufferWidth();
int Display_BackBufferHeight();
gpu::RenderTargetView* Display_BackBufferView();
gpu::DepthStencilView* Display_BackBufferDepthView();

// Creates the device and swap chain for the window -> false when that fails (the start-up stages
// after "Init Graphics" are then skipped). Header option bit 3 is the texture interpolation.
bool GR_D3D_Init(PlatformWindow* window, int width, int height, uint32_t optionFlags);
// Whether a display exists (GR_D3D_Init succeeded and the display was not shut down).
bool Display_Exists();
// Shuts the display down (runner shut-down): releases every device object, then the device.
void Display_Shutdown();

// Opens a display frame: every stage gets the fallback texture and the screen texture becomes the
// render target. A second open is ignored.
void GR_D3D_StartFrame();
// Presents -> false without a display. Closes the frame (flushing the batch), records the time
// just before presenting; with `show` the screen texture goes to the window, else only the wait of
// the timing method is done. The first shown frame makes the game window visible.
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

// The multisample count asked for render targets (below 1: none).
extern int32_t g_MultisampleCount;
extern bool g_VSync;              // the vertical-sync option
extern int32_t g_PresentInterval; // display refreshes a present waits for (0: none)

// The sprite cache's trim (sprites unused for 3 frames while over budget), the texture-group
// loader's and the video player's per-frame work.
void SpriteCache_Trim();
void TextureLoadManager_Update();
void Video_Tick();
