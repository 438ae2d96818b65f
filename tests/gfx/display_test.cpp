// The display: frames presented offscreen with their pixels on the back buffer, the present's
// interval and flags for every timing method on the recording (null) device, the present results
// a device can give (still drawing, invalid call, device lost) and the recovery from them, the
// swap chain's refusals, the screen size, the debug commands and the window shown by the first
// present.
#include "gfx_fixture.h"

#include "gfx/display_hooks.h"
#include "gfx/frame_pacing.h"
#include "gfx/main_window_state.h"
#include "platform/shared_block/shared_block.h"
#include "platform/window/null/null_window.h"

namespace gfx_test {
namespace {

class DisplayTest : public GfxTest {
protected:
    void TearDown() override {
        GfxTest::TearDown();
        if (window) PlatformWindow_Destroy(window);
        platform::ResetMessageQueue();
        g_DisplayHooks = {};
        g_TimingMethod = 1;
        g_SyncInterval = 0;
        g_AllowTearing = g_PresentRestart = g_PresentDoNotWait = true;
        g_DisplayVerbose = false;
        g_DisplayResetCountdown = 0;
        g_FrameRateLimited = true;
        FramePacing_Reset();
    }

    // A display on `backend` for a null window of the size (none: offscreen at that size).
    void Start(const char* backend, int width, int height, bool withWindow, uint32_t flags = 0) {
        setenv("SKARROW_GPU", backend, 1);
        // The presents here are about intervals and flags: the pacing finds no wait (its own tests
        // hold the rate).
        g_FrameRateLimited = false;
        Console().clear();
        Console_SetOutputHook([](const char* text) { Console() += text; });
        if (withWindow) {
            WindowCreateParams params;
            params.width = width;
            params.height = height;
            window = NullWindow_Create(params);
        }
        const bool started = GR_D3D_Init(window, width, height, flags);
        if (!started || strcmp(GR_D3D_Device->BackendName(), backend) != 0) {
            GTEST_SKIP() << "no " << backend << " device here (OpenGL through EGL could not start)";
        }
    }

    // One frame: opened, cleared, presented.
    void Frame(uint32_t colour = 0xFF000000) {
        GR_D3D_StartFrame();
        Graphics_Clear(colour, 1.0f, 0, kClearColour | kClearDepthBuffer);
        GR_D3D_Present(true);
    }

    const gpu::SwapChain::PresentRecord& LastPresent() { return Display_SwapChain()->LastPresent(); }

    // The back buffer's texels, row 0 first.
    std::vector<uint32_t> BackBuffer() {
        gpu::Texture2D* buffer = Display_SwapChain()->GetBuffer();
        gpu::Texture2DDesc desc = buffer->Desc();
        desc.usage = gpu::Usage::Staging;
        desc.bindFlags = 0;
        desc.cpuAccessFlags = gpu::kCpuAccessRead;
        gpu::Texture2D* staging = nullptr;
        EXPECT_EQ(GR_D3D_Device->CreateTexture2D(desc, nullptr, &staging), gpu::kOk);
        GR_D3D_Context->CopyResource(staging, buffer);
        gpu::MappedSubresource mapped;
        GR_D3D_Context->Map(staging, 0, gpu::MapKind::Read, 0, &mapped);
        std::vector<uint32_t> texels(size_t(desc.width) * desc.height);
        for (uint32_t y = 0; y < desc.height; ++y) {
            memcpy(&texels[size_t(y) * desc.width],
                   static_cast<uint8_t*>(mapped.data) + size_t(y) * mapped.rowPitch, desc.width * 4);
        }
        GR_D3D_Context->Unmap(staging, 0);
        staging->Release();
        return texels;
    }

    PlatformWindow* window = nullptr;
};

TEST_F(DisplayTest, OffscreenFrameShowsItsClearOnEveryPixelOfTheBackBuffer) {
    Start("gl", 1280, 720, false);
    EXPECT_NE(Console().find("DirectX11: Using "), std::string::npos);
    EXPECT_EQ(GR_ScreenTexture()->width, 1280);
    EXPECT_EQ(GR_ScreenDepthTexture()->height, 720);
    Frame(Rgba(0x99, 0x66, 0x33));
    const std::vector<uint32_t> texels = BackBuffer();
    ASSERT_EQ(texels.size(), 1280u * 720);
    size_t wrong = 0;
    for (uint32_t t : texels) wrong += t != Rgba(0x99, 0x66, 0x33);
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(Display_FramesShown(), 1);
    EXPECT_FALSE(Display_TearingSupported()); // nothing to tear offscreen
}

// Every cell of the timing-method table on the recording device, which tears like a window's.
TEST_F(DisplayTest, TimingMethodsChooseTheIntervalAndFlags) {
    Start("null", 640, 480, true);
    ASSERT_TRUE(Display_TearingSupported());
    constexpr uint32_t kSwitches = gpu::kPresentRestart | gpu::kPresentDoNotWait,
                       kTear = gpu::kPresentAllowTearing;
    struct Case {
        int method;
        bool sync, vblankBroken;
        int32_t syncInterval;
        uint32_t interval, flags;
    } cases[] = {
        {0, true, false, 1, 1, kSwitches},
        {0, false, false, 1, 0, kSwitches | kTear},
        {1, true, true, 1, 1, kSwitches},
        {1, false, true, 1, 0, kSwitches | kTear},
        {1, true, false, 1, 1, kSwitches},
        {1, true, false, 0, 0, kSwitches | kTear},
        {1, false, false, 1, 0, kSwitches | kTear},
        {3, true, false, 2, 1, kSwitches},
        {3, true, false, 0, 0, kSwitches | kTear},
        {3, false, true, 1, 0, kSwitches | kTear},
        {2, true, false, 1, 0, kTear},
        {2, false, false, 1, 0, kTear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "method " << c.method << " sync " << c.sync << " broken "
                                          << c.vblankBroken << " interval " << c.syncInterval);
        g_TimingMethod = c.method;
        g_Sync = c.sync;
        g_SyncInterval = c.syncInterval;
        FramePacing_SetVBlankBroken(c.vblankBroken);
        Console().clear();
        Frame();
        EXPECT_EQ(LastPresent().syncInterval, c.interval);
        EXPECT_EQ(LastPresent().flags, c.flags);
        EXPECT_EQ(Console().find("Failed to get containing output\n") != std::string::npos,
                  c.method == 2 && c.sync);
    }
    // Tearing needs the switch and no exclusive full screen; the other switches drop their flags.
    g_TimingMethod = 0;
    g_Sync = false;
    ASSERT_TRUE(Display_DebugCommand("WinPresentRestartOff"));
    ASSERT_TRUE(Display_DebugCommand("WinPresentDoNotWaitOff"));
    Frame();
    EXPECT_EQ(LastPresent().flags, kTear);
    ASSERT_TRUE(Display_DebugCommand("WinAllowTearingOff"));
    g_DisplayResetCountdown = 0; // the reset it asks for is not this test's
    Frame();
    EXPECT_EQ(LastPresent().flags, 0u);
    EXPECT_FALSE(Display_DebugCommand("WinSomethingElse"));
}

TEST_F(DisplayTest, SyncOverrideIsReportedAtOnceAndThenEvery4096th) {
    Start("null", 4, 4, false);
    g_TimingMethod = 1;
    g_Sync = true;
    g_SyncInterval = 0;
    FramePacing_SetVBlankBroken(false);
    auto lines = [] {
        size_t n = 0;
        for (size_t at = Console().find("Sync overridden"); at != std::string::npos;
             at = Console().find("Sync overridden", at + 1))
            ++n;
        return n;
    };
    Console().clear();
    Frame();
    EXPECT_EQ(LastPresent().syncInterval, 0u);
    EXPECT_EQ(LastPresent().flags, gpu::kPresentRestart | gpu::kPresentDoNotWait); // offscreen: no tearing
    EXPECT_NE(Console().find("Sync overridden g_SyncInterval 0 overflow 1 g_AllowSoftVSync 1 g_Sync 1\n"),
              std::string::npos);
    for (int i = 1; i < 4096; ++i) GR_D3D_Present(true);
    EXPECT_EQ(lines(), 1u);
    GR_D3D_Present(true); // the 4096th after the first
    EXPECT_EQ(lines(), 2u);
}

TEST_F(DisplayTest, PresentResultsAreHandled) {
    Start("null", 640, 480, false);
    gpu::Device* device = GR_D3D_Device;
    gpu::SwapChain* chain = Display_SwapChain();
    GRTexture* frame = GR_ScreenTexture();
    frame->id = 1234; // marks this frame texture (a new one may take its address)
    const int devices = Display_DeviceCreations();
    // Still drawing: the present is skipped, nothing else changes.
    chain->InjectPresentResult(gpu::kWasStillDrawing);
    Frame();
    EXPECT_EQ(GR_D3D_Device, device);
    EXPECT_EQ(Display_SwapChain(), chain);
    EXPECT_EQ(GR_ScreenTexture()->id, 1234);
    // Occluded is a success: nothing reported.
    chain->InjectPresentResult(gpu::kStatusOccluded);
    Console().clear();
    Frame();
    EXPECT_EQ(Console().find("Win32 function failed"), std::string::npos);
    // An invalid call: the swap chain again on the same device, and a new frame texture as target.
    chain->InjectPresentResult(gpu::kInvalidCall);
    Frame();
    EXPECT_EQ(GR_D3D_Device, device);
    EXPECT_EQ(Display_DeviceCreations(), devices);
    ASSERT_NE(Display_SwapChain(), nullptr);
    EXPECT_EQ(GR_ScreenTexture()->id, -1);
    EXPECT_EQ(GR_RenderTargetTop().colours[0], GR_ScreenTexture());
    Frame();
    EXPECT_EQ(Display_SwapChain()->LastPresent().result, gpu::kOk);
}

TEST_F(DisplayTest, LostDeviceIsMadeAgainWithEverythingButSurfaces) {
    Start("gl", 32, 16, false);
    static GRTexture* surface;
    static int surfaceFrees;
    surface = GR_Texture_Create(8, 8, 0, kTexCreateRenderTarget, TEXFMT_RGBA8);
    surfaceFrees = 0;
    g_DisplayHooks.freeAllSurfaces = [] {
        ++surfaceFrees;
        if (surface) GR_Texture_Free(surface);
        surface = nullptr;
    };
    GRTexture* kept = MakeTexture(1, 1, {kGreen}); // a texture that is not a surface survives
    Frame();
    GR_D3D_StartFrame();
    ASSERT_TRUE(GR_PushRenderTarget());
    GR_SetRenderTarget(0, surface, nullptr);
    RestoreRenderTarget();
    GR_SetTexture(1, kept);
    const int devices = Display_DeviceCreations();
    Display_SwapChain()->InjectPresentResult(gpu::kDeviceRemoved);
    GR_D3D_Present(true);
    EXPECT_EQ(Display_DeviceCreations(), devices + 1);
    EXPECT_EQ(surfaceFrees, 1);
    EXPECT_EQ(surface, nullptr);
    // Nothing left names what was released: the stack starts from the new frame texture.
    EXPECT_EQ(GR_RenderTargetTopIndex(), 0);
    EXPECT_EQ(GR_RenderTargetTop().colours[0], GR_ScreenTexture());
    for (GRTexture* t : GR_BoundTextures) EXPECT_EQ(t, nullptr);
    EXPECT_EQ(kept->d3d, nullptr);
    // The next frame draws on the new device.
    GR_D3D_StartFrame();
    Graphics_Clear(kBlue, 1.0f, 0, kClearColour);
    Quad(kept, 4, 4, 4, 4, kWhite);
    const std::vector<uint32_t> screen = ReadScreen();
    GR_D3D_Present(true);
    EXPECT_EQ(At(screen, 0, 0), kBlue);
    EXPECT_EQ(At(screen, 5, 5), kGreen);
    EXPECT_EQ(BackBuffer()[0], kBlue);
}

TEST_F(DisplayTest, SwapChainRefusesSizesBelowOneAndKeepsItsSize) {
    Start("null", 1280, 720, true);
    EXPECT_EQ(Display_BackBufferWidth(), 1280);
    Console().clear();
    CreateSwapChain(window, 0, 0, 0);
    EXPECT_NE(Console().find("Not recreating swapchain as requested dimensions (0) by (0) are invalid\n"),
              std::string::npos);
    EXPECT_EQ(Display_BackBufferWidth(), 1280);
    EXPECT_EQ(Display_BackBufferHeight(), 720);
    window->Show(SW_MINIMIZE);
    g_DisplayVerbose = true;
    CreateSwapChain(window, 300, 200, 0);
    EXPECT_NE(Console().find("Not recreating swapchain as current window is minimised\n"), std::string::npos);
    EXPECT_EQ(Display_BackBufferWidth(), 1280);
    window->Show(SW_RESTORE);
    // The screen size never passes the client size.
    GR_D3D_SetScreenSize(4000, 4000);
    int w = 0, h = 0;
    GR_D3D_GetScreenSize(&w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    GR_D3D_SetScreenSize(640, 360);
    GR_D3D_GetScreenSize(&w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
}

TEST_F(DisplayTest, ResetFollowsACanvasRequestAndTheDisplaySizeIsTheWindowsDisplay) {
    NullWindow_SetScreenSize(1920, 1080);
    Start("null", 800, 600, true);
    EXPECT_EQ(Display_GetWidth(), 1920);
    EXPECT_EQ(Display_RefreshRate(), 60);
    g_CanvasRequestWidth = 1024, g_CanvasRequestHeight = 768;
    ASSERT_TRUE(Graphics_ResetDevice());
    EXPECT_EQ(Display_BackBufferWidth(), 1024);
    EXPECT_EQ(Display_BackBufferHeight(), 768);
    int w = 0, h = 0;
    window->GetClientSize(&w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    EXPECT_EQ(GR_ScreenTexture()->width, 1024);
    EXPECT_EQ(g_CanvasRequestWidth, -1);
    EXPECT_EQ(Display_SwapChain()->GetBuffer()->Desc().width, 1024u);
}

TEST_F(DisplayTest, TearingSwitchAsksForAResetAndANewSwapChain) {
    Start("null", 640, 480, true);
    gpu::SwapChain* before = Display_SwapChain();
    ASSERT_TRUE(Display_DebugCommand("WinAllowTearingOn")); // no change: nothing asked
    EXPECT_EQ(g_DisplayResetCountdown, 0);
    ASSERT_TRUE(Display_DebugCommand("WinAllowTearingOff"));
    EXPECT_EQ(g_DisplayResetCountdown, 1);
    Frame(); // a present is skipped while the reset is pending
    EXPECT_EQ(Display_FramesShown(), 0);
    ASSERT_TRUE(Display_DebugCommand("DebugActivation"));
    Console().clear();
    Graphics_ResetDevice();
    g_DisplayResetCountdown = 0;
    EXPECT_NE(Console().find("Destroying swap chain for recreation\n"), std::string::npos);
    EXPECT_NE(Display_SwapChain(), nullptr);
    (void)before;
    Frame();
    EXPECT_EQ(Display_FramesShown(), 1);
}

TEST_F(DisplayTest, FirstPresentShowsTheWindowAndCountsOnce) {
    Start("null", 640, 480, true);
    static int drains;
    drains = 0;
    g_DisplayHooks.processMessages = [] { ++drains; };
    const uint32_t counter = __atomic_load_n(&g_pSharedRunnerBlock->firstFrameCounter, __ATOMIC_SEQ_CST);
    EXPECT_FALSE(window->IsVisible());
    Frame();
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(drains, 10);
    EXPECT_EQ(__atomic_load_n(&g_pSharedRunnerBlock->firstFrameCounter, __ATOMIC_SEQ_CST), counter + 1);
    Frame();
    EXPECT_EQ(drains, 10);
    EXPECT_EQ(__atomic_load_n(&g_pSharedRunnerBlock->firstFrameCounter, __ATOMIC_SEQ_CST), counter + 1);
}

// A game started by a game change: full screen as the block carried it over (whatever the header
// says), the saved windowed size kept, and the first show as the old window was placed.
TEST_F(DisplayTest, AHandedOverWindowKeepsTheBlocksFullScreenAndPlacement) {
    SharedRunnerBlock& block = *g_pSharedRunnerBlock;
    const SharedRunnerBlock saved = block;
    g_SharedRunnerBlockFreshStart = false;
    block.fullscreen = 1;
    block.borderlessFullscreen = 0;
    block.savedWidth = 300, block.savedHeight = 200;
    block.placement = WindowPlacement{};
    block.placement.length = sizeof(WindowPlacement);
    block.placement.showCommand = SW_MAXIMIZE;
    Start("null", 640, 480, true, 0);
    EXPECT_TRUE(block.fullscreen);
    EXPECT_TRUE(block.exclusiveFullscreen);
    EXPECT_EQ(block.savedWidth, 300);
    Frame();
    EXPECT_TRUE(window->IsVisible());
    EXPECT_TRUE(window->IsMaximised());
    g_SharedRunnerBlockFreshStart = true;
    block = saved;
}

TEST_F(DisplayTest, ALiveWallpaperNeverStartsInFullScreen) {
    SharedRunnerBlock& block = *g_pSharedRunnerBlock;
    const SharedRunnerBlock saved = block;
    for (bool wallpaper : {false, true}) {
        SCOPED_TRACE(wallpaper ? "wallpaper" : "game");
        g_DisplayHooks.wallpaperMode = nullptr;
        if (wallpaper) g_DisplayHooks.wallpaperMode = [] { return true; };
        Start("null", 640, 480, true, 0x1); // the header asks for full screen
        EXPECT_EQ(block.fullscreen != 0, !wallpaper);
        EXPECT_EQ(block.exclusiveFullscreen != 0, !wallpaper);
        EXPECT_EQ(Display_BackBufferWidth(), wallpaper ? 640 : 1920);
        Display_Shutdown();
        PlatformWindow_Destroy(window);
        window = nullptr;
        block = saved;
    }
}

TEST_F(DisplayTest, MovingToTheOtherDisplayAsksForOneReset) {
    NullWindow_SetScreenSize(1920, 1080);
    Start("null", 640, 480, true);
    Frame();
    EXPECT_EQ(g_DisplayResetCountdown, 0);
    window->SetPosition(1920 + 100, 100);
    Frame();
    EXPECT_EQ(g_DisplayResetCountdown, 1);
    g_DisplayResetCountdown = 0;
    Frame();
    EXPECT_EQ(g_DisplayResetCountdown, 0);
}

// Flushing once the batch's device objects are gone drops the vertices and makes nothing new on
// the device about to be released (a surface freed during the release pops the stack, which
// flushes).
TEST_F(DisplayTest, ReleaseDropsVerticesAFreedSurfaceFlushes) {
    Start("null", 64, 64, false);
    static GRTexture* surface;
    static uint64_t buffersAtPop;
    static const VertexBufferGPU* ringAtPop;
    surface = GR_Texture_Create(8, 8, 0, kTexCreateRenderTarget, TEXFMT_RGBA8);
    g_DisplayHooks.freeAllSurfaces = [] {
        if (!surface) return;
        RestoreRenderTarget(); // the surface was the pushed target: popping flushes
        ringAtPop = VertexBuilder_Ring();
        buffersAtPop = GR_D3D_Device ? GR_D3D_Device->Stats().bufferCreations : 0;
        GR_Texture_Free(surface);
        surface = nullptr;
    };
    GR_D3D_StartFrame();
    ASSERT_TRUE(GR_PushRenderTarget());
    GR_SetRenderTarget(0, surface, nullptr);
    Vertices16(PRIM_TRIANGLELIST, 3);
    const uint64_t buffers = GR_D3D_Device->Stats().bufferCreations;
    Graphics_ReleaseDevice();
    EXPECT_EQ(surface, nullptr);
    EXPECT_EQ(ringAtPop, nullptr);
    EXPECT_EQ(buffersAtPop, buffers);
    EXPECT_EQ(VertexBuilder_Pending(), 0);
}

// Under a virtual X server the SDL window stays hidden until the first present; without a display
// this skips.
TEST_F(DisplayTest, SdlWindowIsHiddenUntilTheFirstPresent) {
    if (strcmp(PlatformWindow_ChooseBackend(), "sdl") != 0) GTEST_SKIP() << "no display to open a window on";
    WindowCreateParams params;
    params.width = 64;
    params.height = 48;
    window = PlatformWindow_Create(params);
    ASSERT_NE(window, nullptr);
    setenv("SKARROW_GPU", "gl", 1);
    if (!GR_D3D_Init(window, 64, 48, 0) || strcmp(GR_D3D_Device->BackendName(), "gl") != 0) {
        GTEST_SKIP() << "no OpenGL in the window";
    }
    EXPECT_FALSE(window->IsVisible());
    Frame(kRed);
    EXPECT_TRUE(window->IsVisible());
}

} // namespace
} // namespace gfx_test
