#include "gfx/display.h"

#include "platform/shared_block/shared_block.h"
#include "platform/window/window.h"
#include "runner/support/timing.h"
#include "runner/window/main_window.h"

bool g_VSync = false;
int32_t g_PresentInterval = 0;

namespace {
bool g_Exists = false;
int g_BackBufferWidth = 640;
int g_BackBufferHeight = 480;
int64_t g_PresentStart = 0;
int64_t g_FramesShown = 0;
// A window handed over by a game change shows as the old one was placed (maximised or minimised).
int FirstShowCommand() {
    const WindowPlacement& placement = g_pSharedRunnerBlock->placement;
    if (placement.length != sizeof(WindowPlacement)) return SW_SHOWDEFAULT;
    if (placement.showCommand == SW_MAXIMIZE || placement.showCommand == SW_SHOWMINIMIZED)
        return static_cast<int>(placement.showCommand);
    return SW_SHOWDEFAULT;
}
} // namespace

bool GR_D3D_Init(PlatformWindow*, int width, int height, uint32_t) {
    g_Exists = true;
    g_BackBufferWidth = width;
    g_BackBufferHeight = height;
    g_FramesShown = 0;
    return true;
}

bool Display_Exists() {
    return g_Exists;
}
int Display_BackBufferWidth() {
    return g_BackBufferWidth;
}
int Display_BackBufferHeight() {
    return g_BackBufferHeight;
}

void Display_Shutdown() {
    g_Exists = false;
}

void GR_D3D_StartFrame() {}

bool GR_D3D_Present(bool show) {
    if (!g_Exists) return false;
    g_PresentStart = Timing_Time();
    if (show) {
        // The first shown frame uncovers the window that creation kept hidden.
        PlatformWindow* window = MainWindow_Get();
        if (g_FramesShown == 0) {
            if (window && !window->IsVisible()) window->Show(FirstShowCommand());
            // Tells the game that changed to this one that its window can go.
            __atomic_add_fetch(&g_pSharedRunnerBlock->firstFrameCounter, 1, __ATOMIC_SEQ_CST);
        }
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
