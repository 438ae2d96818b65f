// A display frame: opened into the frame texture, closed, copied onto the swap chain and presented
// with the interval and flags of the timing method, and the present's result handled (device loss).
//
// The present by timing method ("switches": restart 4 and do-not-wait 8 as switched on; "tearing":
// 0x200, only when allowed, supported and not in exclusive full screen):
//   0, or 1 and 3 while vertical-blank timing is broken: sync on: interval 1, switches;
//                                                        sync off: interval 0, switches, tearing
//   1: sleep pacing, then as above, except that with sync on a frame whose pacing did not sleep
//      while g_SyncInterval is 0 presents with interval 0 (and tearing): "Sync overridden ...",
//      the first time and then every 4096th
//   2: sync on: the vertical-blank wait of the containing output, interval 0, no flags;
//      sync off: interval 0, tearing only
//   3: vertical-blank pacing, then as 1
#include "gfx/display.h"

#include "base/console.h"
#include "base/timing.h"
#include "gfx/check_hresult.h"
#include "gfx/display_hooks.h"
#include "gfx/display_internal.h"
#include "gfx/frame_pacing.h"
#include "gfx/main_window_state.h"
#include "gfx/render_targets.h"
#include "gfx/swap_chain_copy.h"
#include "gfx/texture.h"
#include "gfx/texture_stages.h"
#include "gfx/vertex_builder.h"
#include "platform/gpu/gpu.h"
#include "platform/shared_block/shared_block.h"
#include "platform/window/window.h"

using namespace display_detail;

namespace {

constexpr int kFirstShowDrains = 10;

void BeginFrame() {
    DisplayState& d = g_Display;
    d.inFlip = false;
    if (d.frameOpen || !GR_D3D_Device) return;
    ++d.frameNumber;
    GR_UnbindAllTextures();
    d.frameParity = !d.frameParity;
    GR_SetRenderTarget(0, GR_ScreenTexture(), GR_ScreenDepthTexture());
    d.frameOpen = 1;
    // The debug overlay's frame starts here with the overlay.
}

void EndFrame() {
    DisplayState& d = g_Display;
    if (!d.frameOpen) return;
    // The debug overlay is drawn here with the overlay.
    if (GR_D3D_Device) {
        VertexBuilder_Flush();
        VertexBuilder_EndFrame();
    }
    d.frameOpen = 0;
}

void HandleDeviceLost(gpu::HRESULT hr) {
    DisplayState& d = g_Display;
    if (hr == gpu::kDeviceRemoved || hr == gpu::kDeviceReset) {
        RecreateDevice();
    } else if (hr == gpu::kInvalidCall) {
        Verbose("HandleDeviceLost calling to CreateSwapChain at size %d %d focus %d\n", d.requestedWidth,
                d.requestedHeight, g_pSharedRunnerBlock->focus ? 1 : 0);
        CreateSwapChain(d.window, d.requestedWidth, d.requestedHeight, d.screenFlags);
        GR_RecreateScreenTexture();
        // The stack's levels named the old frame texture: the frame's target is the new one.
        GR_ResetRenderTargets();
        GR_SetRenderTarget(0, GR_ScreenTexture(), GR_ScreenDepthTexture());
    } else if (hr != gpu::kWasStillDrawing) {
        CheckHResult(hr, "g_SwapChain->Present", kSource, __LINE__);
    }
}

void Present(uint32_t interval, uint32_t flags) {
    DisplayState& d = g_Display;
    const gpu::HRESULT hr = d.swapChain ? d.swapChain->Present(interval, flags) : gpu::kOk;
    ++d.presentCount;
    HandleDeviceLost(hr);
}

void PresentSwapChain() {
    DisplayState& d = g_Display;
    d.pacingWait = 0;
    if (g_DisplayResetCountdown == 1) return;
    const uint32_t switches =
        (g_PresentRestart ? gpu::kPresentRestart : 0) | (g_PresentDoNotWait ? gpu::kPresentDoNotWait : 0);
    const uint32_t tearing =
        g_AllowTearing && d.tearingSupported && !d.exclusive ? gpu::kPresentAllowTearing : 0;
    if (g_TimingMethod == 2) {
        if (g_Sync) {
            gpu::Output* output = nullptr;
            if (d.swapChain && d.swapChain->GetContainingOutput(&output) == gpu::kOk && output) {
                output->WaitForVBlank();
                Present(0, 0);
                return;
            }
            g_pDebugConsole->Output("Failed to get containing output\n");
        }
        Present(0, tearing);
        return;
    }
    if ((g_TimingMethod == 1 || g_TimingMethod == 3) && !Display_VsyncFallback()) {
        const int64_t start = Timing_Time();
        const bool noWait = g_TimingMethod == 3 ? Timing_VBlankPaceFrame() : Timing_PaceFrame();
        d.pacingWait = Timing_Time() - start;
        uint32_t interval = g_Sync ? 1 : 0;
        if (noWait && g_SyncInterval == 0) {
            interval = 0;
            if (g_Sync && ++d.syncOverrideCounter >= 4095) {
                d.syncOverrideCounter = -1;
                g_pDebugConsole->Output(
                    "Sync overridden g_SyncInterval %d overflow %d g_AllowSoftVSync %d g_Sync %d\n",
                    g_SyncInterval, 1, g_AllowSoftVSync ? 1 : 0, g_Sync ? 1 : 0);
            }
        }
        Present(interval, switches | (interval == 0 ? tearing : 0));
        return;
    }
    const uint32_t interval = g_Sync ? 1 : 0;
    Present(interval, switches | (interval == 0 ? tearing : 0));
}

// A window handed over by a game change shows as the old one was placed (maximised or minimised).
int FirstShowCommand() {
    const WindowPlacement& placement = g_pSharedRunnerBlock->placement;
    if (placement.length == sizeof(WindowPlacement) &&
        (placement.showCommand == SW_MAXIMIZE || placement.showCommand == SW_SHOWMINIMIZED))
        return static_cast<int>(placement.showCommand);
    return SW_SHOW;
}

void Flip() {
    DisplayState& d = g_Display;
    d.inFlip = true;
    Display_BlitToSwapChain();
    PresentSwapChain();
    PlatformWindow* window = d.window;
    if (window && d.firstShowPending) {
        window->Show(FirstShowCommand());
        const int drains = (d.optionFlags & kOptionBorderless) ? 1 : kFirstShowDrains;
        for (int i = 0; i < drains && g_DisplayHooks.processMessages; ++i) g_DisplayHooks.processMessages();
        d.firstShowPending = false;
    }
    // The first present: a game that started this one through a game change waits for this.
    if (d.presentCount == 1)
        __atomic_add_fetch(&g_pSharedRunnerBlock->firstFrameCounter, 1, __ATOMIC_SEQ_CST);
    if (!window) return;
    const int monitor = window->DisplayOfCentre();
    if (d.rememberedMonitor == -2) {
        d.rememberedMonitor = monitor;
    } else if (monitor != d.rememberedMonitor) {
        d.rememberedMonitor = monitor;
        FramePacing_SetVBlankBroken(false);
        FramePacing_ClearWaitRing();
        g_DisplayResetCountdown = 1;
        Verbose("Flip() calling to reset in response to monitor change detection\n");
    }
    WindowDisplay mode;
    if (window->GetDisplay(monitor, &mode) && mode.refreshRate > 0) {
        d.refreshRate = d.compositionRate = float(mode.refreshRate);
    }
}

} // namespace

bool GR_D3D_StartFrame() {
    BeginFrame();
    return GR_D3D_Device != nullptr;
}

bool GR_D3D_Present(bool present) {
    DisplayState& d = g_Display;
    if (!GR_D3D_Device) return false;
    EndFrame();
    d.presentStart = Timing_Time();
    if (present) {
        const int64_t start = Timing_Time();
        Flip();
        d.presentTime = Timing_Time() - start - d.pacingWait;
    } else {
        Timing_PaceFrame();
        d.presentTime = 0;
    }
    return true;
}

int64_t Display_PresentStartTime() {
    return g_Display.presentStart;
}

int64_t Display_PresentTime() {
    return g_Display.presentTime;
}

int64_t Display_FramesShown() {
    return g_Display.presentCount;
}
