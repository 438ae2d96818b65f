#include "gfx/display.h"

#include "base/console.h"
#include "base/timing.h"
#include "gfx/builtin_shaders.h"
#include "gfx/check_hresult.h"
#include "gfx/clear.h"
#include "gfx/main_window_state.h"
#include "gfx/matrix_set.h"
#include "gfx/render_state.h"
#include "gfx/render_targets.h"
#include "gfx/state_cache.h"
#include "gfx/texture.h"
#include "gfx/texture_stages.h"
#include "gfx/vertex_builder.h"
#include "platform/gpu/gpu.h"
#include "platform/window/window.h"

#include <cstring>
#include <string>

gpu::Device* GR_D3D_Device = nullptr;
gpu::Context* GR_D3D_Context = nullptr;
uint32_t g_DeviceGeneration = 0;
int32_t g_MultisampleCount = 0;
bool g_VSync = false;
int32_t g_PresentInterval = 0;

namespace {

constexpr const char* kSource = "Files/Graphics_API/DirectX11/Graphics_DisplayM";

bool g_Exists = false;
int64_t g_PresentStart = 0;
int64_t g_FramesShown = 0;
bool g_FrameOpen = false;
int64_t g_FrameNumber = 0;
int g_BackBufferWidth = 640;
int g_BackBufferHeight = 480;
gpu::SwapChain* g_SwapChain = nullptr;
gpu::RenderTargetView* g_BackBufferView = nullptr;
gpu::Texture2D* g_BackBufferDepth = nullptr;
gpu::DepthStencilView* g_BackBufferDepthView = nullptr;

void ReleaseSwapChain() {
    gpu::SafeRelease(g_BackBufferDepthView);
    gpu::SafeRelease(g_BackBufferDepth);
    gpu::SafeRelease(g_BackBufferView);
    gpu::SafeRelease(g_SwapChain);
}

bool CreateSwapChain(PlatformWindow* window, int width, int height) {
    ReleaseSwapChain();
    CheckHResult(GR_D3D_Device->CreateSwapChain(window, uint32_t(width), uint32_t(height), &g_SwapChain), "",
                 kSource, __LINE__);
    if (!g_SwapChain) return false;
    CheckHResult(GR_D3D_Device->CreateRenderTargetView(g_SwapChain->GetBuffer(), nullptr, &g_BackBufferView),
                 "GR_D3D_Device->CreateRenderTargetView", kSource, __LINE__);
    gpu::Texture2DDesc depth;
    depth.width = uint32_t(width);
    depth.height = uint32_t(height);
    depth.format = gpu::Format::D24_UNorm_S8_UInt;
    depth.bindFlags = gpu::kBindDepthStencil;
    CheckHResult(GR_D3D_Device->CreateTexture2D(depth, nullptr, &g_BackBufferDepth),
                 "GR_D3D_Device->CreateTexture2D", kSource, __LINE__);
    if (g_BackBufferDepth) {
        CheckHResult(
            GR_D3D_Device->CreateDepthStencilView(g_BackBufferDepth, nullptr, &g_BackBufferDepthView),
            "GR_D3D_Device->CreateDepthStencilView", kSource, __LINE__);
    }
    g_BackBufferWidth = width;
    g_BackBufferHeight = height;
    // The swap chain's viewport covers its buffers.
    GR_SetViewport(0, 0, width, height);
    return true;
}

bool IsSoftware(const std::string& description) {
    return description.find("llvmpipe") != std::string::npos ||
           description.find("softpipe") != std::string::npos ||
           description.find("swrast") != std::string::npos;
}

// The device, its swap chain and the device objects of the textures and the batch.
bool CreateDisplay(PlatformWindow* window, int width, int height) {
    CheckHResult_DeviceCreated();
    gpu::DeviceParams params;
    params.window = window;
    std::string why;
    const gpu::HRESULT hr = gpu::CreateDevice(params, &GR_D3D_Device, &why);
    CheckHResult(hr, "", kSource, __LINE__);
    if (!GR_D3D_Device) return false;
    GR_D3D_Context = GR_D3D_Device->GetImmediateContext();
    ++g_DeviceGeneration;
    if (!why.empty())
        g_pDebugConsole->Output("Graphics: no OpenGL device (%s); nothing is drawn\n", why.c_str());
    const std::string description = GR_D3D_Device->Description();
    if (strcmp(GR_D3D_Device->BackendName(), "gl") == 0) {
        g_pDebugConsole->Output(IsSoftware(description) ? "DirectX11: Using warp device\n"
                                                        : "DirectX11: Using hardware device\n");
    }
    g_pDebugConsole->Output("Graphics: %s\n", description.c_str());
    if (!CreateSwapChain(window, width, height)) return false;
    GR_UpdateMaxTextureSize();
    GR_CreateSystemTextures();
    VertexBuilder_CreateDeviceObjects();
    D3DStateCache_MarkDirty(0x7FFF);
    Graphics_Clear(0, 1.0f, 0, kClearColour | kClearDepthBuffer | kClearStencilBuffer);
    return true;
}

} // namespace

int Display_BackBufferWidth() {
    return g_BackBufferWidth;
}
int Display_BackBufferHeight() {
    return g_BackBufferHeight;
}
gpu::RenderTargetView* Display_BackBufferView() {
    return g_BackBufferView;
}
gpu::DepthStencilView* Display_BackBufferDepthView() {
    return g_BackBufferDepthView;
}

bool GR_D3D_Init(PlatformWindow* window, int width, int height, uint32_t optionFlags) {
    if (GR_D3D_Device) Display_Shutdown();
    if (window) {
        int clientWidth = 0, clientHeight = 0;
        window->GetClientSize(&clientWidth, &clientHeight);
        if (clientWidth > 0 && width >= clientWidth) width = clientWidth;
        if (clientHeight > 0 && height >= clientHeight) height = clientHeight;
    }
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    if (!CreateDisplay(window, width, height)) {
        Display_Shutdown();
        return false;
    }
    Matrix44 identity;
    Matrix_Identity(&identity);
    GR_SetMatrix(MATRIX_WORLD, identity);
    // The texture pages are freed here with the texture table.
    RenderStateManager::Init();
    D3DStateCache_Reset();
    RenderStateManager::SetRenderState(RS_BLENDENABLE, 1);
    GR_SetTexture(0, nullptr);
    RenderStateManager::ResetSamplerStates((optionFlags & 0x8) != 0);
    VertexBuilder_Flush();
    RenderStateManager::Reset();
    Graphics_Clear(0, 1.0f, 0, kClearColour | kClearDepthBuffer | kClearStencilBuffer);
    VertexBuilder_Flush();
    GR_SetViewport(0, 0, g_BackBufferWidth, g_BackBufferHeight);
    GR_D3D_SetView(0, 0, static_cast<float>(g_BackBufferWidth), static_cast<float>(g_BackBufferHeight), 0);
    // The debug overlay's drawing state and the white texture page join here with them.
    g_Exists = true;
    g_FramesShown = 0;
    return true;
}

bool Display_Exists() {
    return g_Exists;
}

void Display_Shutdown() {
    g_Exists = false;
    g_FrameOpen = false;
    if (!GR_D3D_Device) return;
    VertexBuilder_ReleaseDeviceObjects();
    D3DStateCache_Release();
    GR_ResetRenderTargets();
    GR_ReleaseSystemTextures();
    GR_Texture_ReleaseAllGPU();
    ReleaseSwapChain();
    gpu::DestroyDevice(GR_D3D_Device);
    GR_D3D_Device = nullptr;
    GR_D3D_Context = nullptr;
    GR_UpdateMaxTextureSize();
}

void GR_D3D_StartFrame() {
    if (g_FrameOpen || !GR_D3D_Device) return;
    ++g_FrameNumber;
    GR_UnbindAllTextures();
    GR_SetRenderTarget(0, GR_ScreenTexture(), nullptr);
    g_FrameOpen = true;
}

bool GR_D3D_Present(bool show) {
    if (!g_Exists) return false;
    if (g_FrameOpen) {
        VertexBuilder_Flush();
        VertexBuilder_EndFrame();
        g_FrameOpen = false;
    }
    g_PresentStart = Timing_Time();
    if (show) {
        // The frame copy: the screen texture onto the swap chain's buffer, then the present.
        GRTexture* screen = GR_ScreenTexture();
        gpu::Texture2D* buffer = g_SwapChain ? g_SwapChain->GetBuffer() : nullptr;
        if (screen && screen->d3d && screen->d3d->texture && buffer) {
            GR_D3D_Context->CopyResource(buffer, screen->d3d->texture);
        }
        if (g_SwapChain) CheckHResult(g_SwapChain->Present(0, 0), "", kSource, __LINE__);
        // The first shown frame uncovers the window that creation kept hidden.
        PlatformWindow* window = MainWindow_Get();
        if (g_FramesShown == 0 && window && !window->IsVisible()) window->Show(SW_SHOWDEFAULT);
        ++g_FramesShown;
    }
    return true;
}

int64_t Display_PresentStartTime() {
    return g_PresentStart;
}
int64_t Display_FramesShown() {
    return g_FramesShown;
}

void Display_Check() {}
int64_t Display_GetFrameInterval() {
    return -1;
}
int32_t Display_RefreshRate() {
    return 60;
}
bool Display_VsyncFallback() {
    return true;
}

void SpriteCache_Trim() {}
void TextureLoadManager_Update() {}
void Video_Tick() {}
