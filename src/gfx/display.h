// The display: the device and the swap chain for the game window (or offscreen), kept matched to the
// window's size, full-screen mode and vertical-sync setting; display resets; each frame opened
// (drawn into the frame texture, the screen texture of texture.h) and presented with the sync
// interval and flags of the timing method; device loss and its recovery; release at shut-down.
//
// The device is the GPU stand-in (platform/gpu): OpenGL in the window's context, else offscreen
// through EGL, where the swap chain's buffer is a texture of the back-buffer size with row 0 on
// top; the null device where no context can be made. Full screen is the window layer's (exclusive
// takes the display's mode). GL has one swap path: the modern or legacy choice, the discard mode
// (screen flag 0x40000) and exclusive full screen are recorded and decided as on Direct3D.
//
// Verbose lines go to the debug console only after the debug command "DebugActivation".
// Main thread only.
#pragma once

#include <cstdint>

class PlatformWindow;
namespace gpu {
class Device;
class Context;
class SwapChain;
class RenderTargetView;
class DepthStencilView;
} // namespace gpu

// The device and its immediate context; null without a display.
extern gpu::Device* GR_D3D_Device;
extern gpu::Context* GR_D3D_Context;
// Raised whenever a device is made: device objects made under another generation are stale.
extern uint32_t g_DeviceGeneration;

// ---- Settings and switches ----

extern bool g_Sync;                 // vertical sync wanted (header option bit 1; display_reset)
extern int32_t g_MultisampleCount;  // asked for render targets (below 1: none); display_reset
extern int32_t g_TimingMethod;      // 0..3 (display_set_timing_method), 1 at start
extern int32_t g_SyncInterval;      // vertical blanks per frame, given by the frame loop each frame
extern bool g_AllowTearing;         // "WinAllowTearingOn" / "...Off"; 1 at start
extern bool g_PresentRestart;       // "WinPresentRestartOn" / "...Off": flag 4 on every present
extern bool g_PresentDoNotWait;     // "WinPresentDoNotWaitOn" / "...Off": flag 8 on every present
extern bool g_AllowSoftVSync;       // only printed in the sync-override line
extern bool g_DisplayVerbose;       // "DebugActivation"
extern bool g_KeepAspect;           // header option bit 4 (the application surface's placement)
extern bool g_TextureInterpolation; // header option bit 3, the filters' default

// ---- Start-up and shut-down ----

// Creates the device and swap chain for the window (null: offscreen) and readies the renderer:
// false when no device can be made. Width and height are clamped to the window's client size;
// flags are the data file's header option flags.
bool GR_D3D_Init(PlatformWindow* window, int width, int height, uint32_t optionFlags);
// Whether a display exists (GR_D3D_Init succeeded and the display was not shut down).
bool Display_Exists();
// Frees every surface, the white texture page and the device.
void GR_D3D_Finish();
// GR_D3D_Finish, and the display no longer exists (runner shut-down, game change).
void Display_Shutdown();
// Releases the display textures, the batch's device objects, the state cache and the swap chain,
// then with a device every surface, every texture's device objects and the device itself.
void Graphics_ReleaseDevice();

// ---- Frames ----

// Opens a frame (a second open is ignored): the texture stages are unbound and the frame texture
// with its own depth buffer becomes render target 0 -> false without a device.
bool GR_D3D_StartFrame();
// Closes the frame; with present, copies the frame texture onto the swap chain and presents it,
// else only paces -> false without a device.
bool GR_D3D_Present(bool present);
// Timing_Time just before the last GR_D3D_Present presented, and the microseconds its present took
// (without the pacing wait).
int64_t Display_PresentStartTime();
int64_t Display_PresentTime();
// Presents made since the display started.
int64_t Display_FramesShown();

// ---- Display resets ----

// Frees the surfaces, resets the display (GraphicsResetM), clears and re-applies every render and
// sampler state -> false without a device.
bool Graphics_ResetDevice();
// Display resets done since start.
int Graphics_ResetCount();
// The display reset: the swap chain resized or recreated for the window's size and mode, the
// targets bound again, the screen size set and the target cleared.
void GraphicsResetM();
// Makes or matches the swap chain for the window (see CreateSwapChain in the display's notes).
void CreateSwapChain(PlatformWindow* window, int width, int height, uint32_t flags);
// Applies a size the game asked for (window_set_size) while windowed.
void GR_D3D_SetWindowSize();
// What the frame loop calls while the reset countdown runs above 1.
void Display_Check();

// ---- Sizes, outputs and pixels ----

// The swap chain's buffers: 640 x 480 until the display sets them.
int Display_BackBufferWidth();
int Display_BackBufferHeight();
gpu::RenderTargetView* Display_BackBufferView();
gpu::DepthStencilView* Display_BackBufferDepthView();
gpu::SwapChain* Display_SwapChain();
// The window's client size (the size asked for when offscreen): the frame texture's size.
int Display_ClientWidth();
int Display_ClientHeight();
// The screen size the default view and screen reads use: clamped to the client size; a change
// flushes and sets the viewport and the default view of that size.
void GR_D3D_SetScreenSize(int width, int height);
void GR_D3D_GetScreenSize(int* width, int* height);
// With a device: flushes, remembers the rectangle and sets it as viewport and scissor.
void GR_D3D_SetViewPort(int x, int y, int width, int height);
// The rectangle GR_D3D_SetViewPort last set (x, y, width, height).
void GR_D3D_GetViewPort(int32_t out[4]);
// The pixel (red in the low byte) at (x, y) of the frame -> false with 0 when none could be read.
bool GR_D3D_GetPixel(int x, int y, uint32_t* value);
// The size of the display holding the window's centre.
int Display_GetWidth();
int Display_GetHeight();
// The cursor in desktop coordinates; moving it only while the window has the focus.
int Display_GetMouseX();
int Display_GetMouseY();
void Display_SetMouse(int x, int y);
// The display's refresh rate in hertz (60 while unknown) and the composition rate.
int32_t Display_RefreshRate();
float Display_CompositionRate();
// Bits 2, 4, 8 and 16: the sample counts both RGBA8 and D24S8 targets support.
uint32_t Display_AAMask();
// Stores the multisample level when the mask supports it, else 0.
void GR_D3D_SetAntiAlias(int level);
void GR_D3D_SetVSync(bool on);
inline bool GR_D3D_ShadersSupported() {
    return true;
}
// Whether the swap chain's full screen is exclusive (the window state's flag this display writes).
bool Display_ExclusiveFullscreen();
// Whether presents may carry the tearing flag (a window's swap chain, not in discard mode).
bool Display_TearingSupported();
// Whether the swap chain was made by the legacy path (exclusive full screen or discard mode).
bool Display_LegacySwapChain();
// Devices made since start (tests watch recovery).
int Display_DeviceCreations();

// ---- Debug commands ----

// The debug_event commands of the display: "DebugActivation", "WinAllowTearingOn",
// "WinAllowTearingOff", "WinPresentRestartOn", "WinPresentRestartOff", "WinPresentDoNotWaitOn",
// "WinPresentDoNotWaitOff" -> false for any other text.
bool Display_DebugCommand(const char* command);

// ---- Work of other parts done once per frame ----

// The sprite cache's trim (sprites unused for 3 frames while over budget); the texture-group
// loader's per-frame work is TheTextureLoadManager().Update() and the video player's Video_Update.
void SpriteCache_Trim();
