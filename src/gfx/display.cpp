// The display's device: creation, start-up in its order, release, device recovery, and the
// display's small entry points (screen size, viewport, pixels, mouse, switches, debug commands).
#include "gfx/display.h"

#include "base/console.h"
#include "base/memory_manager.h"
#include "gfx/builtin_shaders.h"
#include "gfx/check_hresult.h"
#include "gfx/clear.h"
#include "gfx/display_hooks.h"
#include "gfx/display_internal.h"
#include "gfx/frame_pacing.h"
#include "gfx/main_window_state.h"
#include "gfx/matrix_set.h"
#include "gfx/render_state.h"
#include "gfx/render_targets.h"
#include "gfx/shader_program.h"
#include "gfx/state_cache.h"
#include "gfx/texture.h"
#include "gfx/texture_pages.h"
#include "gfx/texture_stages.h"
#include "gfx/vector_cache.h"
#include "gfx/vertex_builder.h"
#include "platform/gpu/gpu.h"
#include "platform/shared_block/shared_block.h"
#include "platform/window/window.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>

gpu::Device* GR_D3D_Device = nullptr;
gpu::Context* GR_D3D_Context = nullptr;
uint32_t g_DeviceGeneration = 0;

bool g_Sync = false;
int32_t g_MultisampleCount = 0;
int32_t g_TimingMethod = 1;
int32_t g_SyncInterval = 0;
bool g_AllowTearing = true;
bool g_PresentRestart = true;
bool g_PresentDoNotWait = true;
bool g_AllowSoftVSync = true;
bool g_DisplayVerbose = false;
bool g_KeepAspect = false;
bool g_TextureInterpolation = false;

DisplayHooks g_DisplayHooks = {};

namespace display_detail {

DisplayState g_Display;

void Verbose(const char* format, ...) {
    if (!g_DisplayVerbose) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_pDebugConsole->Output("%s", text);
}

void UpdateClientSize() {
    DisplayState& d = g_Display;
    if (d.window) d.window->GetClientSize(&d.clientWidth, &d.clientHeight);
    g_pSharedRunnerBlock->clientWidth = d.clientWidth;
    g_pSharedRunnerBlock->clientHeight = d.clientHeight;
}

void SetExclusive(bool exclusive) {
    g_Display.exclusive = exclusive;
    g_pSharedRunnerBlock->exclusiveFullscreen = exclusive;
}

void UnbindTargets() {
    if (!GR_D3D_Context) return;
    GR_D3D_Context->OMSetRenderTargets(0, nullptr, nullptr);
    GR_D3D_Context->Flush();
}

void ReleaseSwapChain() {
    DisplayState& d = g_Display;
    gpu::SafeRelease(d.backBufferView);
    gpu::SafeRelease(d.swapChain);
    d.outputMonitor = -1;
    d.legacy = false;
    d.recordedSync = false;
    d.recordedFlags = 0;
}

namespace {

bool IsSoftware(const std::string& description) {
    return description.find("llvmpipe") != std::string::npos ||
           description.find("softpipe") != std::string::npos ||
           description.find("swrast") != std::string::npos;
}

// The sample counts both the colour and the depth format of render targets support.
uint32_t MultisampleMask() {
    uint32_t mask = 0;
    for (uint32_t count : {2u, 4u, 8u, 16u}) {
        uint32_t colour = 0, depth = 0;
        GR_D3D_Device->CheckMultisampleQualityLevels(gpu::Format::R8G8B8A8_UNorm, count, &colour);
        GR_D3D_Device->CheckMultisampleQualityLevels(gpu::Format::D24_UNorm_S8_UInt, count, &depth);
        if (colour && depth) mask |= count;
    }
    return mask;
}

// The display at start-up: device, swap chain, the renderer's device objects, the reset.
bool CreateDisplay(PlatformWindow* window, int width, int height, uint32_t flags) {
    DisplayState& d = g_Display;
    // Full screen at start: the header's flag on a fresh start, the flag a game change carried over
    // in the shared runner block otherwise.
    SharedRunnerBlock& block = *g_pSharedRunnerBlock;
    const bool fresh = g_SharedRunnerBlockFreshStart;
    // A live wallpaper never starts in full screen.
    block.fullscreen = window && !Display_WallpaperMode() &&
                       (fresh ? (flags & kOptionFullscreen) != 0 : block.fullscreen != 0);
    SetExclusive(block.fullscreen && !block.borderlessFullscreen);
    if (block.fullscreen) {
        if (fresh) block.savedWidth = width, block.savedHeight = height;
        WindowDisplay monitor;
        if (window->GetDisplay(std::max(0, window->DisplayOfCentre()), &monitor)) {
            width = monitor.width, height = monitor.height;
        }
    }
    g_MultisampleCount = 0;
    g_Sync = flags & kOptionSync;
    if (!CreateDevice(window)) return false;
    CreateSwapChain(window, width, height, flags);
    CreateDeviceObjects();
    g_TextureInterpolation = flags & kOptionInterpolate;
    g_KeepAspect = flags & kOptionKeepAspect;
    d.aaMask = MultisampleMask();
    GraphicsResetM();
    return true;
}

} // namespace

bool CreateDevice(PlatformWindow* window) {
    CheckHResult_DeviceCreated();
    gpu::DeviceParams params;
    params.window = window;
    std::string why;
    const gpu::HRESULT hr = gpu::CreateDevice(params, &GR_D3D_Device, &why);
    CheckHResult(hr, "", kSource, __LINE__);
    if (!GR_D3D_Device) return false;
    GR_D3D_Context = GR_D3D_Device->GetImmediateContext();
    ++g_DeviceGeneration;
    ++g_Display.deviceCreations;
    if (!why.empty())
        g_pDebugConsole->Output("Graphics: no OpenGL device (%s); nothing is drawn\n", why.c_str());
    const std::string description = GR_D3D_Device->Description();
    if (strcmp(GR_D3D_Device->BackendName(), "gl") == 0) {
        g_pDebugConsole->Output(IsSoftware(description) ? "DirectX11: Using warp device\n"
                                                        : "DirectX11: Using hardware device\n");
    }
    g_pDebugConsole->Output("Graphics: %s\n", description.c_str());
    return true;
}

void CreateDeviceObjects() {
    GR_UpdateMaxTextureSize();
    GR_CreateSystemTextures();
    VertexBuilder_CreateDeviceObjects();
    ShaderProgram_RecreateAll();
    D3DStateCache_MarkDirty(0x7FFF);
    g_Display.deviceReady = true;
}

void ReleaseDeviceObjects() {
    GR_ReleaseSystemTextures();
    VectorSpriteCache_FreeEntries(); // its buffers belong to the device
    VertexBuilder_ReleaseDeviceObjects();
    ShaderProgram_ReleaseAll();
    D3DStateCache_Release();
}

void RecreateDevice() {
    DisplayState& d = g_Display;
    Verbose("Recreating device after its loss\n");
    ReleaseSwapChain();
    UnbindTargets();
    if (g_DisplayHooks.freeAllSurfaces) g_DisplayHooks.freeAllSurfaces();
    // Everything the device made goes before the device; frozen vertex buffers are made again
    // from their kept bytes when next drawn.
    if (g_DisplayHooks.releaseVertexBuffers) g_DisplayHooks.releaseVertexBuffers();
    ReleaseDeviceObjects();
    GR_Texture_ReleaseAllGPU();
    d.deviceReady = false;
    gpu::DestroyDevice(GR_D3D_Device);
    GR_D3D_Device = nullptr;
    GR_D3D_Context = nullptr;
    if (!CreateDevice(d.window)) return;
    CreateSwapChain(d.window, d.requestedWidth, d.requestedHeight, d.screenFlags);
    CreateDeviceObjects();
    // No level of the target stack and no stage may name what was released: the stack starts
    // again from the new frame texture.
    GR_ResetRenderTargets();
    for (int stage = 0; stage < 8; ++stage) GR_BoundTextures[stage] = nullptr;
    GR_UnbindAllTextures();
    GR_SetRenderTarget(0, GR_ScreenTexture(), GR_ScreenDepthTexture());
    GR_SetViewport(0, 0, d.backBufferWidth, d.backBufferHeight);
}

} // namespace display_detail

using namespace display_detail;

bool GR_D3D_Init(PlatformWindow* window, int width, int height, uint32_t optionFlags) {
    if (GR_D3D_Device) Display_Shutdown();
    DisplayState& d = g_Display;
    const int resets = d.resetCount;
    d = DisplayState{};
    d.resetCount = resets;
    FramePacing_Reset();
    d.window = window;
    d.optionFlags = optionFlags;
    d.firstShowPending = window && !window->IsVisible();
    // 1. The size, clamped to the client size (offscreen the size asked for is the client size).
    d.clientWidth = std::max(1, width), d.clientHeight = std::max(1, height);
    UpdateClientSize();
    if (d.clientWidth > 0 && width >= d.clientWidth) width = d.clientWidth;
    if (d.clientHeight > 0 && height >= d.clientHeight) height = d.clientHeight;
    width = std::max(1, width), height = std::max(1, height);
    d.screenWidth = width, d.screenHeight = height;
    // 2. The display.
    if (!CreateDisplay(window, width, height, optionFlags)) {
        Display_Shutdown();
        return false;
    }
    // 3. The world matrix, the texture pages' records (freed here with the texture table), the
    // render-state manager.
    Matrix44 identity;
    Matrix_Identity(&identity);
    GR_SetMatrix(MATRIX_WORLD, identity);
    RenderStateManager::Init();
    // 4. The state cache and the states every draw starts from.
    D3DStateCache_Reset();
    RenderStateManager::SetRenderState(RS_BLENDENABLE, 1);
    GR_SetTexture(0, nullptr);
    RenderStateManager::ResetSamplerStates(g_TextureInterpolation);
    VertexBuilder_Flush();
    RenderStateManager::Reset();
    // 5. Clear.
    Graphics_Clear(0, 1.0f, 0, kClearColour | kClearDepthBuffer | kClearStencilBuffer);
    // 6. The viewport and the default view of the back buffer.
    VertexBuilder_Flush();
    GR_D3D_SetViewPort(0, 0, d.backBufferWidth, d.backBufferHeight);
    GR_D3D_SetView(0, 0, float(d.backBufferWidth), float(d.backBufferHeight), 0);
    // 7. The debug overlay's drawing state is initialised here with the overlay.
    // 8. The white texture page.
    WhiteTexture_Create();
    d.exists = true;
    return true;
}

bool Display_Exists() {
    return g_Display.exists;
}

void Graphics_ReleaseDevice() {
    DisplayState& d = g_Display;
    // The batch's device objects go first: a flush from here on (a surface freed while it is a
    // target pops the stack) drops its vertices and touches nothing released.
    ReleaseDeviceObjects();
    ReleaseSwapChain();
    if (GR_D3D_Device && GR_D3D_Context) {
        UnbindTargets();
        if (g_DisplayHooks.freeAllSurfaces) g_DisplayHooks.freeAllSurfaces();
        GR_ResetRenderTargets();
        for (GRTexture*& stage : GR_BoundTextures) stage = nullptr;
        GR_Texture_ReleaseAllGPU();
        gpu::DestroyDevice(GR_D3D_Device);
    }
    GR_D3D_Device = nullptr;
    GR_D3D_Context = nullptr;
    d.deviceReady = false;
    GR_UpdateMaxTextureSize();
}

void GR_D3D_Finish() {
    WhiteTexture_Free();
    if (g_DisplayHooks.freeAllSurfaces) g_DisplayHooks.freeAllSurfaces();
    if (g_DisplayHooks.releaseVertexBuffers) g_DisplayHooks.releaseVertexBuffers();
    Graphics_ReleaseDevice();
}

void Display_Shutdown() {
    g_Display.exists = false;
    g_Display.frameOpen = 0;
    GR_D3D_Finish();
    // The window belongs to the host and may go next; a shut display must not ask it for sizes.
    g_Display.window = nullptr;
}

// ---- Sizes, viewport, pixels ----

int Display_BackBufferWidth() {
    return g_Display.backBufferWidth;
}
int Display_BackBufferHeight() {
    return g_Display.backBufferHeight;
}
gpu::RenderTargetView* Display_BackBufferView() {
    return g_Display.backBufferView;
}
gpu::DepthStencilView* Display_BackBufferDepthView() {
    return nullptr; // the frame texture has its own; the back buffer is only copied onto
}
gpu::SwapChain* Display_SwapChain() {
    return g_Display.swapChain;
}
int Display_ClientWidth() {
    return g_Display.clientWidth;
}
int Display_ClientHeight() {
    return g_Display.clientHeight;
}

void GR_D3D_SetScreenSize(int width, int height) {
    DisplayState& d = g_Display;
    UpdateClientSize();
    width = std::min(width, d.clientWidth), height = std::min(height, d.clientHeight);
    if (width == d.screenWidth && height == d.screenHeight) return;
    VertexBuilder_Flush();
    d.screenWidth = width, d.screenHeight = height;
    GR_D3D_SetViewPort(0, 0, width, height);
    GR_D3D_SetView(0, 0, float(width), float(height), 0);
}

void GR_D3D_GetScreenSize(int* width, int* height) {
    *width = g_Display.screenWidth;
    *height = g_Display.screenHeight;
}

void GR_D3D_SetViewPort(int x, int y, int width, int height) {
    if (!GR_D3D_Device) return;
    VertexBuilder_Flush();
    int* v = g_Display.viewport;
    v[0] = x, v[1] = y, v[2] = width, v[3] = height;
    GR_SetViewport(x, y, width, height);
}

void GR_D3D_GetViewPort(int32_t out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = g_Display.viewport[i];
}

bool GR_D3D_GetPixel(int x, int y, uint32_t* value) {
    *value = 0;
    int32_t format = 0;
    uint8_t* pixel = GR_Screen_GrabRect(x, y, 1, 1, &format);
    if (!pixel) return false;
    if (format == TEXFMT_RGBA8) memcpy(value, pixel, 4);
    MemMgr_Free(pixel);
    return true;
}

int Display_GetWidth() {
    return g_Display.displayWidth;
}
int Display_GetHeight() {
    return g_Display.displayHeight;
}

int Display_GetMouseX() {
    PlatformWindow* w = g_Display.window;
    int x = 0, y = 0, wx = 0, wy = 0;
    if (!w || !w->GetCursorPos(&x, &y)) return 0;
    w->GetPosition(&wx, &wy);
    return x + wx;
}

int Display_GetMouseY() {
    PlatformWindow* w = g_Display.window;
    int x = 0, y = 0, wx = 0, wy = 0;
    if (!w || !w->GetCursorPos(&x, &y)) return 0;
    w->GetPosition(&wx, &wy);
    return y + wy;
}

void Display_SetMouse(int x, int y) {
    PlatformWindow* w = g_Display.window;
    if (!w || !g_pSharedRunnerBlock->focus) return;
    int wx = 0, wy = 0;
    w->GetPosition(&wx, &wy);
    w->SetCursorPos(x - wx, y - wy);
}

int32_t Display_RefreshRate() {
    return static_cast<int32_t>(g_Display.refreshRate);
}

float Display_CompositionRate() {
    return g_Display.compositionRate;
}

uint32_t Display_AAMask() {
    return g_Display.aaMask;
}

void GR_D3D_SetAntiAlias(int level) {
    g_MultisampleCount =
        (level == 2 || level == 4 || level == 8 || level == 16) && (g_Display.aaMask & uint32_t(level))
            ? level
            : 0;
}

void GR_D3D_SetVSync(bool on) {
    g_Sync = on;
}

bool Display_ExclusiveFullscreen() {
    return g_Display.exclusive;
}
bool Display_TearingSupported() {
    return g_Display.tearingSupported;
}
bool Display_LegacySwapChain() {
    return g_Display.legacy;
}
int Display_DeviceCreations() {
    return g_Display.deviceCreations;
}
int Graphics_ResetCount() {
    return g_Display.resetCount;
}

bool Display_DebugCommand(const char* command) {
    struct Switch {
        const char* on;
        const char* off;
        bool* value;
    };
    if (strcmp(command, "DebugActivation") == 0) {
        g_DisplayVerbose = true;
        return true;
    }
    const Switch switches[] = {{"WinAllowTearingOn", "WinAllowTearingOff", &g_AllowTearing},
                               {"WinPresentRestartOn", "WinPresentRestartOff", &g_PresentRestart},
                               {"WinPresentDoNotWaitOn", "WinPresentDoNotWaitOff", &g_PresentDoNotWait}};
    for (const Switch& s : switches) {
        const bool on = strcmp(command, s.on) == 0, off = strcmp(command, s.off) == 0;
        if (!on && !off) continue;
        if (*s.value != on && s.value == &g_AllowTearing) {
            // The swap chain's flags change with it: made again at the next frame.
            g_DisplayResetCountdown = 1;
            g_Display.forceRecreate = true;
        }
        *s.value = on;
        return true;
    }
    return false;
}

void SpriteCache_Trim() {}
