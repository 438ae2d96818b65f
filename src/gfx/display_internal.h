// What the display's files share (display.cpp, swap_chain.cpp, display_frame.cpp).
#pragma once

#include <cstdint>

class PlatformWindow;
namespace gpu {
class SwapChain;
class RenderTargetView;
} // namespace gpu

namespace display_detail {

inline constexpr const char* kSource = "Files/Graphics_API/DirectX11/Graphics_DisplayM";
inline constexpr uint32_t kScreenFlagDiscard = 0x40000; // the swap chain discards with one buffer
inline constexpr uint32_t kOptionFullscreen = 0x1;      // header option bits
inline constexpr uint32_t kOptionSync = 0x2;
inline constexpr uint32_t kOptionInterpolate = 0x8;
inline constexpr uint32_t kOptionKeepAspect = 0x10;
inline constexpr uint32_t kOptionBorderless = 0x4000;

struct DisplayState {
    gpu::SwapChain* swapChain = nullptr;
    gpu::RenderTargetView* backBufferView = nullptr;
    // What CreateSwapChain was last given (device recovery makes it again from them).
    PlatformWindow* window = nullptr;
    int requestedWidth = 0, requestedHeight = 0;
    uint32_t screenFlags = 0;
    int outputMonitor = -1; // the display the swap chain is restricted to; -1: none
    bool legacy = false;
    bool recordedSync = false;
    uint32_t recordedFlags = 0;
    bool tearingSupported = false;
    bool forceRecreate = false;
    bool exclusive = false; // the window state's exclusive full screen
    int displayWidth = 0, displayHeight = 0;
    int backBufferWidth = 640, backBufferHeight = 480;
    int clientWidth = 0, clientHeight = 0; // offscreen: the size asked for
    int screenWidth = 0, screenHeight = 0;
    int viewport[4] = {};
    bool deviceReady = false;
    bool exists = false;
    uint32_t optionFlags = 0; // GR_D3D_Init's
    int lastWindowedWidth = 0, lastWindowedHeight = 0;
    bool firstShowPending = false;
    // Frames.
    int frameOpen = 0;
    int64_t frameNumber = 0;
    bool frameParity = false;
    bool inFlip = false;
    int64_t presentCount = 0;
    int64_t presentStart = 0;
    int64_t presentTime = 0;
    int64_t pacingWait = 0;
    int rememberedMonitor = -2; // -2: none yet
    int32_t syncOverrideCounter = 4094;
    int deviceCreations = 0;
    int resetCount = 0;
    float refreshRate = 60.0f, compositionRate = 60.0f;
    uint32_t aaMask = 0;
};
extern DisplayState g_Display;

// Lines written only while verbose display logging is on.
void Verbose(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The window's client size (the size asked for when offscreen), written to the window state.
void UpdateClientSize();
// The display's exclusive full screen, mirrored into the shared runner block for the host.
void SetExclusive(bool exclusive);
// Unbinds every render target of the device and hands its commands on.
void UnbindTargets();
// Releases the swap chain and its view and forgets what it was made with.
void ReleaseSwapChain();
// Device recovery: everything released and made again on a new device; surfaces are lost.
void RecreateDevice();
// The device for the window (hardware, else software) -> false when none can be made.
bool CreateDevice(PlatformWindow* window);
// The device objects every part makes on a new device, and their release.
void CreateDeviceObjects();
void ReleaseDeviceObjects();

} // namespace display_detail
