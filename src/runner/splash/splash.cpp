#include "runner/splash/splash.h"

#include <cstdint>

#include "base/memory_manager.h"
#include "base/timing.h"
#include "gfx/clear.h"
#include "gfx/display.h"
#include "gfx/matrix_set.h"
#include "gfx/render_state.h"
#include "gfx/texture.h"
#include "gfx/vertex_builder.h"
#include "io/file_read.h"
#include "runner/host.h"

namespace {

constexpr const char* kSplashFile = "splash.png";
constexpr int kStageFrames = 5;
constexpr int64_t kFramePauseMicros = 500000;
constexpr uint32_t kOpaqueBlack = 0xFF000000;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr uint32_t kTexturedFormat = 24;

// The 24-byte textured vertex.
struct SplashVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};
static_assert(sizeof(SplashVertex) == kTexturedFormat);

uint8_t* g_FileData = nullptr; // owned by the texture once one is made from it
int32_t g_FileSize = 0;
GRTexture* g_Texture = nullptr;
bool g_Tried = false; // the file was looked for since the last release
int g_FramesDrawn = 0;

} // namespace

SplashRect Splash_Placement(float W, float H, float w, float h) {
    SplashRect rect{0, 0, W, H};
    if (h == 0 || H == 0) return rect;
    const float r = W / H;
    const float a = w / h;
    if (r > a) {
        const float b = (1 - a / r) / 2;
        rect.left = W * b;
        rect.right = W * (1 - b);
    } else if (r < a) {
        const float c = (1 - r / a) / 2;
        rect.top = H * c;
        rect.bottom = H * (1 - c);
    }
    return rect;
}

bool Splash_Load() {
    if (!g_Tried) {
        g_Tried = true;
        if (BundleFileExists(kSplashFile)) g_FileData = ReadBundleFile(kSplashFile, &g_FileSize);
        if (g_FileData) {
            TextureInfo info;
            g_Texture = Texture_CreateFromImage(g_FileData, static_cast<size_t>(g_FileSize), &info, false);
        }
    }
    return g_Texture != nullptr;
}

void Splash_Draw(int frame) {
    if (frame < 0) {
        // The texture frees the file data it was made from.
        if (g_Texture) {
            GR_Texture_Free(g_Texture);
        } else {
            MemMgr_Free(g_FileData);
        }
        g_FileData = nullptr;
        g_FileSize = 0;
        g_Texture = nullptr;
        g_Tried = false;
        g_FramesDrawn = 0;
        return;
    }
    if (!Splash_Load()) return;

    const float W = static_cast<float>(Display_BackBufferWidth());
    const float H = static_cast<float>(Display_BackBufferHeight());
    const SplashRect rect =
        Splash_Placement(W, H, static_cast<float>(g_Texture->width), static_cast<float>(g_Texture->height));
    Matrix44 projection;
    Matrix_BuildOrtho(&projection, W, -H, 1.0f, 32000.0f);
    GR_SetMatrix(MATRIX_PROJECTION, projection);
    auto* v = static_cast<SplashVertex*>(
        VertexBuilder_AllocVertices(PRIM_TRIANGLEFAN, g_Texture, kTexturedFormat, 4));
    if (v) {
        v[0] = {0, 0, kOpaqueWhite, rect.left, rect.top, 1};
        v[1] = {1, 0, kOpaqueWhite, rect.right, rect.top, 1};
        v[2] = {1, 1, kOpaqueWhite, rect.right, rect.bottom, 1};
        v[3] = {0, 1, kOpaqueWhite, rect.left, rect.bottom, 1};
    }
    if (g_FramesDrawn > 0) Timing_Sleep(kFramePauseMicros, false);
    ++g_FramesDrawn;
}

int Splash_FramesDrawn() {
    return g_FramesDrawn;
}

void Splash_RunStage() {
    if (!Splash_Load()) {
        Splash_Draw(-1);
        return;
    }
    g_SyncInterval = g_Sync ? 1 : 0;
    // The splash is drawn with the interpolating sampler set; the game's set is selected again after.
    RenderStateManager::ResetSamplerStates(true);
    for (int i = 0; i < kStageFrames; ++i) {
        GR_D3D_StartFrame();
        Graphics_Clear(kOpaqueBlack, 1.0f, 0, kClearColour);
        Splash_Draw(i);
        GR_D3D_Present(true);
        Runner_ProcessMessages();
        VertexBuilder_Flush();
    }
    RenderStateManager::ResetSamplerStates(g_TextureInterpolation);
    Splash_Draw(-1);
}
