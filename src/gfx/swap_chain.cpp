// The swap chain kept matched to the window: made, resized or made again (CreateSwapChain), the
// display reset (GraphicsResetM) and the size changes the game and the window ask for.
#include "gfx/display.h"

#include "base/console.h"
#include "gfx/check_hresult.h"
#include "gfx/clear.h"
#include "gfx/display_hooks.h"
#include "gfx/display_internal.h"
#include "gfx/frame_pacing.h"
#include "gfx/main_window_state.h"
#include "gfx/render_state.h"
#include "gfx/render_targets.h"
#include "gfx/swap_chain_copy.h"
#include "gfx/texture.h"
#include "gfx/vertex_builder.h"
#include "platform/gpu/gpu.h"
#include "platform/shared_block/shared_block.h"
#include "platform/window/window.h"

#include <algorithm>

using namespace display_detail;

namespace {

bool WindowFullscreen() {
    return g_pSharedRunnerBlock->fullscreen;
}

bool WindowBorderlessFullscreen() {
    return g_pSharedRunnerBlock->borderlessFullscreen;
}

// The display holding the window's centre gives the display size; offscreen, the swap chain's size.
void ChooseOutput(PlatformWindow* window, int width, int height) {
    DisplayState& d = g_Display;
    d.outputMonitor = -1;
    WindowDisplay display;
    const int index = window ? window->DisplayOfCentre() : -1;
    if (index >= 0 && window->GetDisplay(index, &display)) {
        Verbose("Window center at (%d, %d), display %d\n", display.x + display.width / 2,
                display.y + display.height / 2, index);
        d.outputMonitor = index;
        d.displayWidth = display.width, d.displayHeight = display.height;
        if (display.refreshRate > 0) d.refreshRate = d.compositionRate = float(display.refreshRate);
        Verbose("Restricting swap chain to output: display %d\n", index);
        return;
    }
    Verbose("No DXGI outputs available - g_ActualDisplayWidth/Height set via fallback methods\n");
    d.displayWidth = width, d.displayHeight = height;
}

// Makes the back buffer's view, sets the viewport to its size and clears it to opaque black.
void BindBackBuffer() {
    DisplayState& d = g_Display;
    gpu::Texture2D* buffer = d.swapChain->GetBuffer();
    CheckHResult(buffer ? gpu::kOk : gpu::kFail, "g_SwapChain->GetBuffer", kSource, __LINE__);
    if (!buffer) return;
    CheckHResult(GR_D3D_Device->CreateRenderTargetView(buffer, nullptr, &d.backBufferView),
                 "GR_D3D_Device->CreateRenderTargetView", kSource, __LINE__);
    Verbose("Setting viewport to %d by %d\n\n", d.backBufferWidth, d.backBufferHeight);
    GR_SetViewport(0, 0, d.backBufferWidth, d.backBufferHeight);
    if (!d.backBufferView) return;
    GR_D3D_Context->OMSetRenderTargets(1, &d.backBufferView, nullptr);
    const float black[4] = {0, 0, 0, 1};
    GR_D3D_Context->ClearRenderTargetView(d.backBufferView, black);
}

// Resizes the existing swap chain -> false when the device was lost on the way (recovered).
bool Resize(int width, int height) {
    DisplayState& d = g_Display;
    UnbindTargets();
    gpu::SafeRelease(d.backBufferView);
    Verbose("Resizing swap chain to %d by %d...\n", width, height);
    PlatformWindow* window = d.window;
    if (window && WindowFullscreen() && !WindowBorderlessFullscreen()) {
        window->SetExclusiveFullscreen(true);
        SetExclusive(true);
        g_pDebugConsole->Output("Successfully set fullscreen state during resize\n");
    } else {
        if (window) window->SetExclusiveFullscreen(false);
        SetExclusive(false);
    }
    const gpu::HRESULT hr = d.swapChain->ResizeBuffers(uint32_t(width), uint32_t(height));
    if (hr == gpu::kDeviceRemoved) {
        RecreateDevice();
        return false;
    }
    CheckHResult(hr, "", kSource, __LINE__);
    return true;
}

// The decorations around the client area: the frame's left (and right, and bottom) width and
// its top height with the caption.
void FrameInsets(PlatformWindow* window, int* side, int* top) {
    int frameWidth = 0, frameHeight = 0, clientWidth = 0, clientHeight = 0;
    window->GetFrameSize(&frameWidth, &frameHeight);
    window->GetClientSize(&clientWidth, &clientHeight);
    *side = std::max(0, (frameWidth - clientWidth) / 2);
    *top = std::max(0, frameHeight - clientHeight - *side);
}

// The rectangle of the monitor nearest the window (the primary screen's when none can be asked).
WindowDisplay MonitorOf(PlatformWindow* window) {
    WindowDisplay monitor;
    if (!window->GetDisplay(std::max(0, window->DisplayOfCentre()), &monitor)) {
        monitor = WindowDisplay{};
        window->GetScreenSize(&monitor.width, &monitor.height);
    }
    return monitor;
}

// A full-screen frame of the back-buffer size centred on its monitor. The platform's full screen
// covers the monitor itself; the rectangle is worked out for the log.
void CentreFullscreenFrame(PlatformWindow* window) {
    DisplayState& d = g_Display;
    g_pDebugConsole->Output("Resizing fullscreen window...\n");
    const WindowDisplay monitor = MonitorOf(window);
    const int x = monitor.x + (monitor.width - d.backBufferWidth + 1) / 2;
    const int y = monitor.y + (monitor.height - d.backBufferHeight + 1) / 2;
    Verbose("GraphicsResetM3 setting windowrect to %d %d %d %d pos to %d %d\n", x, y, x + d.backBufferWidth,
            y + d.backBufferHeight, x, y);
}

// Windowed: the client area gets the back-buffer size, centred on the monitor when asked, else at
// the pending position or where it is. Positions here are the client area's, as the window layer
// takes them; the frame's are logged.
void PlaceWindow(PlatformWindow* window) {
    DisplayState& d = g_Display;
    int side = 0, top = 0, x = 0, y = 0, clientWidth = 0, clientHeight = 0;
    FrameInsets(window, &side, &top);
    window->GetPosition(&x, &y);
    window->GetClientSize(&clientWidth, &clientHeight);
    const int frameWidth = d.backBufferWidth + 2 * side, frameHeight = d.backBufferHeight + top + side;
    const bool move = g_WindowCentreRequest || g_WindowPositionPending;
    if (g_WindowCentreRequest) {
        g_pDebugConsole->Output("Resizing window...\n");
        if (g_WindowPositionPending) {
            x = g_WindowPendingX, y = g_WindowPendingY;
        } else {
            const WindowDisplay monitor = MonitorOf(window);
            x = monitor.x + (monitor.width - frameWidth) / 2 + side;
            y = monitor.y + (monitor.height - frameHeight) / 2 + top;
        }
        Verbose("GraphicsResetM2 setting windowrect to %d %d %d %d pos to %d %d\n", x - side, y - top,
                x - side + frameWidth, y - top + frameHeight, x - side, y - top);
    } else {
        if (g_WindowPositionPending) x = g_WindowPendingX, y = g_WindowPendingY;
        Verbose("GraphicsResetM setting windowrect to %d %d %d %d pos to %d %d\n", x - side, y - top,
                x - side + frameWidth, y - top + frameHeight, x - side, y - top);
        window->SetTopmost(false);
    }
    if (clientWidth != d.backBufferWidth || clientHeight != d.backBufferHeight)
        window->SetClientSize(d.backBufferWidth, d.backBufferHeight);
    if (move) window->SetPosition(x, y);
}

} // namespace

void CreateSwapChain(PlatformWindow* window, int width, int height, uint32_t flags) {
    DisplayState& d = g_Display;
    d.window = window;
    d.requestedWidth = width, d.requestedHeight = height;
    d.screenFlags = flags;
    if (window && window->IsMinimised()) {
        Verbose("Not recreating swapchain as current window is minimised\n");
        return;
    }
    if (width < 1 || height < 1) {
        g_pDebugConsole->Output("Not recreating swapchain as requested dimensions (%d) by (%d) are invalid\n",
                                width, height);
        return;
    }
    // Only a size that is made becomes the back-buffer size, so nothing later divides by 0.
    d.backBufferWidth = width, d.backBufferHeight = height;
    const bool discard = flags & kScreenFlagDiscard;
    if (d.swapChain) {
        const bool recreate = Display_SwapChainNeedsRecreate(flags) || d.forceRecreate;
        d.forceRecreate = false;
        if (!recreate) {
            if (Resize(width, height)) BindBackBuffer();
            g_CanvasRequestWidth = g_CanvasRequestHeight = -1;
            FramePacing_ResetStatistics();
            return;
        }
        Verbose("Destroying swap chain for recreation\n");
        if (window && window->IsExclusiveFullscreen()) {
            g_pDebugConsole->Output("Exiting fullscreen before destroying swap chain\n");
            window->SetExclusiveFullscreen(false);
        }
        UnbindTargets();
        ReleaseSwapChain();
    }
    UnbindTargets();
    ChooseOutput(window, width, height);
    Verbose("Creating swap chain at %d by %d\n", width, height);
    const bool exclusiveWanted = window && WindowFullscreen() && !WindowBorderlessFullscreen();
    CheckHResult(GR_D3D_Device->CreateSwapChain(window, uint32_t(width), uint32_t(height), &d.swapChain),
                 "pDXGIFactory->CreateSwapChain (legacy fallback)", kSource, __LINE__);
    if (!d.swapChain) return;
    // Tearing: a window's swap chain presents with it, an offscreen one has nothing to tear.
    if (discard) {
        d.tearingSupported = false;
        g_pDebugConsole->Output(
            "DXGI_FEATURE_PRESENT_ALLOW_TEARING is not supported when using "
            "DXGI_SWAP_EFFECT_DISCARD - frame rate may be capped to monitor refresh rate\n");
    } else {
        d.tearingSupported = d.swapChain->HasWindow();
        Verbose(d.tearingSupported
                    ? "DXGI_FEATURE_PRESENT_ALLOW_TEARING is supported - variable refresh rate "
                      "displays will work correctly\n"
                    : "DXGI_FEATURE_PRESENT_ALLOW_TEARING is not supported - frame rate may be "
                      "capped to monitor refresh rate\n");
    }
    if (!exclusiveWanted && !discard) {
        Verbose("Using IDXGIFactory2::CreateSwapChainForHwnd (modern API for windowed mode)\n");
        if (d.tearingSupported && g_AllowTearing && !g_Sync)
            Verbose("Adding DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING to swap chain flags\n");
        d.legacy = false;
        SetExclusive(false);
        if (window) window->SetExclusiveFullscreen(false);
    } else {
        Verbose(exclusiveWanted
                    ? "Using legacy CreateSwapChain API for exclusive fullscreen mode\n"
                    : "IDXGIFactory2 not available, falling back to legacy CreateSwapChain API\n");
        d.legacy = true;
        SetExclusive(exclusiveWanted);
        if (window) window->SetExclusiveFullscreen(exclusiveWanted);
    }
    d.recordedSync = g_Sync;
    d.recordedFlags = flags;
    BindBackBuffer();
    g_CanvasRequestWidth = g_CanvasRequestHeight = -1;
    FramePacing_ResetStatistics();
}

void GraphicsResetM() {
    DisplayState& d = g_Display;
    PlatformWindow* window = d.window;
    Verbose("GraphicsResetM called with %d %d\n", g_CanvasRequestWidth, g_CanvasRequestHeight);
    FramePacing_SetVBlankBroken(false);
    const bool fullscreen = window && WindowFullscreen();
    bool requested = g_CanvasRequestWidth > 0 && g_CanvasRequestHeight > 0;
    bool leavingExclusive = d.exclusive;
    if (!fullscreen && g_pSharedRunnerBlock->savedWidth > 0 && g_pSharedRunnerBlock->savedHeight > 0) {
        // Back from full screen: the windowed size kept meanwhile is asked for again.
        if (!requested) {
            g_CanvasRequestWidth = g_pSharedRunnerBlock->savedWidth,
            g_CanvasRequestHeight = g_pSharedRunnerBlock->savedHeight;
            requested = true;
        }
        g_pSharedRunnerBlock->savedWidth = g_pSharedRunnerBlock->savedHeight = -1; // none kept
        leavingExclusive = true;
    }
    const bool staying = fullscreen && leavingExclusive;
    int targetWidth = requested && !staying ? g_CanvasRequestWidth : d.backBufferWidth;
    int targetHeight = requested && !staying ? g_CanvasRequestHeight : d.backBufferHeight;
    const bool sameSize = (targetWidth == d.backBufferWidth && targetHeight == d.backBufferHeight) || staying;
    if (window && !fullscreen && leavingExclusive) {
        if (window->IsFullscreen()) window->SetFullscreen(false);
        // The windowed style, which a border change made while in full screen may have changed.
        window->SetBorderless((g_pSharedRunnerBlock->currentStyle & WS_POPUP) != 0);
    }
    if (window && fullscreen && !staying) {
        if (d.firstShowPending && !Display_WallpaperMode()) {
            window->Show(SW_SHOW);
            d.firstShowPending = false;
        }
        window->SetExclusiveFullscreen(!WindowBorderlessFullscreen());
        window->SetFullscreen(true);
        WindowDisplay monitor;
        if (window->GetDisplay(std::max(0, window->DisplayOfCentre()), &monitor)) {
            d.backBufferWidth = d.clientWidth = d.displayWidth = monitor.width;
            d.backBufferHeight = d.clientHeight = d.displayHeight = monitor.height;
            Verbose("GraphicsResetM setting width to %d height to %d\n", monitor.width, monitor.height);
        }
        if (WindowBorderlessFullscreen()) g_WindowCentreRequest = true;
    }
    if (requested && !fullscreen && !staying) {
        d.backBufferWidth = targetWidth, d.backBufferHeight = targetHeight;
        Verbose("GraphicsResetM(2) setting width to %d height to %d\n", targetWidth, targetHeight);
    }
    if (fullscreen) {
        if (requested && !staying) d.lastWindowedWidth = targetWidth, d.lastWindowedHeight = targetHeight;
        if (g_WindowCentreRequest && window) CentreFullscreenFrame(window);
        CreateSwapChain(window, d.backBufferWidth, d.backBufferHeight, d.screenFlags);
    } else {
        if (!requested && d.lastWindowedWidth > 0)
            targetWidth = d.lastWindowedWidth, targetHeight = d.lastWindowedHeight;
        if (requested) d.lastWindowedWidth = targetWidth, d.lastWindowedHeight = targetHeight;
        if (!sameSize) {
            d.clientWidth = d.backBufferWidth = targetWidth;
            d.clientHeight = d.backBufferHeight = targetHeight;
            Verbose("GraphicsResetM(3) setting width to %d height to %d\n", targetWidth, targetHeight);
        }
        CreateSwapChain(window, d.backBufferWidth, d.backBufferHeight, d.screenFlags);
        if (window && !window->IsMinimised()) {
            PlaceWindow(window);
            if (g_DisplayHooks.keepOnVisibleMonitor) g_DisplayHooks.keepOnVisibleMonitor();
        }
    }
    if (window) UpdateClientSize();
    // The frame texture follows the client size.
    if (GR_ScreenTexture() && (GR_ScreenTexture()->width != std::max(1, d.clientWidth) ||
                               GR_ScreenTexture()->height != std::max(1, d.clientHeight))) {
        GR_RecreateScreenTexture();
        GR_ResetRenderTargets();
        GR_SetRenderTarget(0, GR_ScreenTexture(), GR_ScreenDepthTexture());
    }
    RestoreRenderTarget();
    d.screenWidth = d.screenHeight = -1; // set again below, whatever it was
    GR_D3D_SetScreenSize(d.backBufferWidth, d.backBufferHeight);
    Graphics_Clear(0, 1.0f, 0, kClearColour | kClearDepthBuffer | kClearStencilBuffer);
    g_CanvasRequestWidth = g_CanvasRequestHeight = -1;
    g_WindowRequestWidth = g_WindowRequestHeight = -1;
    g_WindowPositionPending = false;
    g_WindowCentreRequest = false;
}

bool Graphics_ResetDevice() {
    ++g_Display.resetCount;
    if (!GR_D3D_Device) return false;
    if (g_DisplayHooks.freeAllSurfaces) g_DisplayHooks.freeAllSurfaces();
    GraphicsResetM();
    Graphics_Clear(0, 1.0f, 0, kClearColour | kClearDepthBuffer | kClearStencilBuffer);
    RenderStateManager::Reset();
    return true;
}

void GR_D3D_SetWindowSize() {
    DisplayState& d = g_Display;
    if (!d.window || WindowFullscreen() || g_WindowRequestWidth < 1 || g_WindowRequestHeight < 1) return;
    d.window->SetClientSize(g_WindowRequestWidth, g_WindowRequestHeight);
    d.window->SetTopmost(false);
    UpdateClientSize();
    GR_D3D_SetScreenSize(g_WindowRequestWidth, g_WindowRequestHeight);
}

void Display_Check() {
    GR_D3D_SetWindowSize();
}
