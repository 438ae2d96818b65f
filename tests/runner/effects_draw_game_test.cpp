// Filters around room layers on offscreen OpenGL: a written room with a colour layer, a sprite
// layer and above them a filter whose shader inverts colours, drawn in whole frames and read back:
// over everything drawn (an effect layer), over its own layer alone with premultiplied alpha (an
// instance layer with the effect), and inside a view drawn into a view surface; the uniforms the
// filter feeds on a fake clock; the matrices and camera "layer_end" leaves.
#include <cstring>

#include "draw/camera_manager.h"
#include "draw/effects/effect_instance.h"
#include "draw/effects/effects_manager.h"
#include "draw/layer_draw.h"
#include "draw/shader_table.h"
#include "draw/surface_stack.h"
#include "draw/surface_table.h"
#include "game_fixture.h"
#include "gfx/bitmap.h"
#include "gfx/matrix_set.h"
#include "gfx/render_state.h"
#include "gfx/shader_asset.h"
#include "gfx/shader_program.h"
#include "gfx/texture.h"
#include "gfx/vertex_builder.h"
#include "platform/gpu/gpu.h"
#include "world/event/event.h"
#include "world/event/event_context.h"
#include "world/layers/layer_records.h"
#include "world/layers/layers.h"

namespace {

// Colours as read back (bytes R, G, B, A).
constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u;
constexpr uint32_t kBackground = 0xFF000080u; // red 0x80
constexpr uint32_t kRedInverted = 0xFFFFFF00u, kGreenInverted = 0xFFFF00FFu,
                   kBackgroundInverted = 0xFFFFFF7Fu;

// A 32 x 16 "RAW " page: a red 16 x 16 frame, then a green one.
std::vector<uint8_t> Page() {
    constexpr int kW = 32, kH = 16;
    std::vector<uint8_t> bytes(16 + 4ull * kW * kH, 0);
    memcpy(bytes.data(), "RAW ", 4);
    const uint32_t header[3] = {kW, kH, 0};
    memcpy(bytes.data() + 4, header, sizeof header);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            memcpy(&bytes[16 + 4 * (size_t(y) * kW + x)], x < 16 ? &kRed : &kGreen, 4);
    return bytes;
}

constexpr char kVertex[] = R"(#version 330 core
layout(location = 0) in vec3 in_Position;
layout(location = 1) in vec4 in_Colour;
layout(location = 2) in vec2 in_TextureCoord;
layout(std140) uniform VertexData { mat4 tx_Matrices[5]; };
out vec2 v_uv;
void main() { gl_Position = tx_Matrices[4] * vec4(in_Position, 1.0); v_uv = in_TextureCoord; }
)";
// Inverts premultiplied colours; the parameters and runner uniforms are read so they stay in the
// program.
constexpr char kInvertPixel[] = R"(#version 330 core
layout(std140) uniform PixelData {
    float u_saw;
    float u_neg;
    vec4 u_four;
    vec2 tx_pSurfaceDimensions;
    float tx_pPreMultiplyAlpha;
    float tx_pTime;
    vec2 u_noiseDimensions;
    vec2 u_noiseTexelSize;
};
uniform sampler2D tx_BaseTexture;
uniform sampler2D u_noise;
in vec2 v_uv;
out vec4 o;
void main() {
    vec4 c = texture(tx_BaseTexture, v_uv);
    float unused = u_saw + u_neg + u_four.x + tx_pSurfaceDimensions.x + tx_pPreMultiplyAlpha + tx_pTime +
                   u_noiseDimensions.x + u_noiseTexelSize.x + texture(u_noise, v_uv).r;
    o = vec4(c.a - c.rgb, c.a) + vec4(unused * 0.0);
}
)";
constexpr char kInvertInfo[] = R"({"name": "fx_invert", "type": "filter", "parameters": [
    {"name": "u_saw", "type": "float", "elements": 1, "convertValueToTimeModulated": 1, "default": 2},
    {"name": "u_neg", "type": "float", "elements": 1, "convertValueToTimeModulated": 1, "default": -2},
    {"name": "u_four", "type": "float", "elements": 4, "defaults": [1, 2, 3, 4]},
    {"name": "u_noise", "type": "sampler", "elements": 1, "default": "spr_green", "options": "repeat"}]})";

int64_t& FakeNow() {
    static int64_t now = 0;
    return now;
}

enum class Filter { OverEverything, OwnLayer };

class EffectsDrawGame : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseRows(nullptr, 0);
        RenderStateManager::ResetForTest();
        setenv("SKARROW_GPU", "gl", 1);
        FakeNow() = 1000000;
        g_EffectsManager.SetClock([] { return FakeNow(); });
    }
    void TearDown() override {
        g_EffectsManager.SetClock(nullptr);
        GameTest::TearDown();
        setenv("SKARROW_GPU", "null", 1);
    }

    // Back (colour), Deep (red at (4, 4)), the filter, Over (green at (40, 4), drawn after it).
    // OverEverything: an effect layer; OwnLayer: an instance layer with a green sprite at (24, 4).
    static datafile::DataFileWriter Game(Filter filter, bool viewSurface = false) {
        datafile::DataFileWriter w = NewGame(nullptr, 0);
        w.AddTexture({0, 0, 32, 16, 0, Page()});
        for (int i = 0; i < 2; ++i) {
            const int32_t frame = w.AddPageEntry({uint16_t(16 * i), 0, 16, 16, 0, 0, 16, 16, 16, 16, 0});
            datafile::SpriteDef& s = w.AddSprite(i == 0 ? "spr_red" : "spr_green");
            s.width = s.height = 16;
            s.bboxRight = s.bboxBottom = 15;
            s.frames = {frame};
        }
        w.AddObject("obj_red").sprite = 0;
        w.AddObject("obj_green").sprite = 1;
        w.AddShader("fx_invert_shader", kVertex, kInvertPixel);
        w.AddEffect("fx_invert", kInvertInfo);

        datafile::RoomDef& r = w.AddRoom("rm");
        if (viewSurface) {
            r.enableViews = true;
            datafile::RoomViewDef view;
            view.visible = true;
            r.views = {view};
        }
        r.Layer("Back", datafile::kLayerBackground, 300).background.colour = kBackground;
        r.Layer("Deep", datafile::kLayerInstances, 200);
        r.Instance(4, 4, "obj_red").layer = "Deep";
        if (filter == Filter::OverEverything) {
            r.Layer("Fx", datafile::kLayerEffect, 100).effectType = "fx_invert";
        } else {
            r.Layer("Top", datafile::kLayerInstances, 100).effectType = "fx_invert";
            r.Instance(24, 4, "obj_green").layer = "Top";
        }
        r.Layer("Over", datafile::kLayerInstances, 50);
        r.Instance(40, 4, "obj_green").layer = "Over";
        return w;
    }

    bool StartOnGl(const datafile::DataFileWriter& w) {
        Start(w);
        return strcmp(GR_D3D_Device->BackendName(), "gl") == 0;
    }

    static uint32_t At(const std::vector<uint32_t>& p, int x, int y) { return p[size_t(y) * kWidth + x]; }

    static std::vector<uint32_t> Screen() {
        VertexBuilder_Flush();
        int32_t format = 0;
        uint8_t* block = GR_Screen_GrabRect(0, 0, kWidth, kHeight, &format);
        std::vector<uint32_t> pixels;
        if (!block) return pixels;
        pixels.resize(size_t(kWidth) * kHeight);
        memcpy(pixels.data(), block, pixels.size() * 4);
        MemMgr_Free(block);
        return pixels;
    }
    static std::vector<uint32_t> SurfacePixels(int32_t surface) {
        VertexBuilder_Flush();
        std::vector<uint32_t> pixels;
        TBitmap* bitmap = GR_Surface_Screenshot_Part(surface, 0, 0, kWidth, kHeight);
        if (!bitmap) return pixels;
        pixels.resize(size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            memcpy(&pixels[size_t(y) * kWidth], bitmap->Pixels() + y * bitmap->RowSize(), 4 * kWidth);
        delete bitmap;
        return pixels;
    }

    // The red and green squares and the background at sample points, as expected.
    static void ExpectPicture(const std::vector<uint32_t>& p, uint32_t background, uint32_t red,
                              uint32_t ownGreen) {
        ASSERT_EQ(p.size(), size_t(kWidth) * kHeight);
        EXPECT_EQ(At(p, 1, 30), background);
        EXPECT_EQ(At(p, 60, 2), background);
        EXPECT_EQ(At(p, 10, 10), red);
        EXPECT_EQ(At(p, 30, 10), ownGreen);
        EXPECT_EQ(At(p, 45, 10), kGreen) << "drawn after the filter, where it belongs";
    }

    static std::vector<float> Uniform(const char* name, size_t count) {
        const CShader* s = Shader_Get(GR_Shader_FindByName("fx_invert_shader"));
        std::vector<float> out(count);
        const ShaderProgram* p = s ? ShaderProgram_Get(s->program) : nullptr;
        const int index = s ? Shader_GetUniformIndex(s, name) : -1;
        if (!p || index < 0) return out;
        const ShaderUniform& u = p->uniforms[size_t(index)];
        memcpy(out.data(), p->buffers[size_t(u.buffer)].cpu.data() + u.offset, count * sizeof(float));
        return out;
    }

    static constexpr int kWidth = 64, kHeight = 32;
};

TEST_F(EffectsDrawGame, AnEffectLayerFiltersEverythingDrawnBeforeIt) {
    if (!StartOnGl(Game(Filter::OverEverything))) GTEST_SKIP() << "no OpenGL device here";
    Frames(1);
    ExpectPicture(Screen(), kBackgroundInverted, kRedInverted, kBackgroundInverted);
    EXPECT_EQ(Uniform("tx_pPreMultiplyAlpha", 1)[0], 0.0f);
    EXPECT_EQ(Uniform("tx_pSurfaceDimensions", 2), (std::vector<float>{640, 480}));
}

TEST_F(EffectsDrawGame, ASingleLayerFilterCompositesItsOwnLayerPremultiplied) {
    if (!StartOnGl(Game(Filter::OwnLayer))) GTEST_SKIP() << "no OpenGL device here";
    Frames(1);
    ExpectPicture(Screen(), kBackground, kRed, kGreenInverted);
    EXPECT_EQ(Uniform("tx_pPreMultiplyAlpha", 1)[0], 1.0f);
    // The temporary surface waits in the pool for the next frame.
    ASSERT_EQ(g_EffectsManager.TempSurfaces().size(), 1u);
    EXPECT_FALSE(g_EffectsManager.TempSurfaces()[0].inUse);
}

TEST_F(EffectsDrawGame, ASingleLayerFilterWorksInsideAViewSurface) {
    if (!StartOnGl(Game(Filter::OwnLayer, true))) GTEST_SKIP() << "no OpenGL device here";
    const int32_t surface = GR_Surface_Create(640, 480, -1, 6);
    ASSERT_GE(surface, 0);
    CurrentRoom->m_views[0].surfaceId = surface;
    Frames(1);
    ExpectPicture(SurfacePixels(surface), kBackground, kRed, kGreenInverted);
    CurrentRoom->m_views[0].surfaceId = -1;
    GR_Surface_Free(surface, false);
}

TEST_F(EffectsDrawGame, TimeModulatedParametersRunOnTheStepClock) {
    if (!StartOnGl(Game(Filter::OwnLayer))) GTEST_SKIP() << "no OpenGL device here";
    Frames(1); // the first step records the time
    struct Case {
        int64_t micros;
        float saw;
    };
    for (const Case& c :
         {Case{250000, 0.5f}, Case{500000, 0.0f}, Case{875000, 0.75f}, Case{1125000, 0.25f}}) {
        FakeNow() = 1000000 + c.micros;
        Frames(1);
        EXPECT_NEAR(Uniform("u_saw", 1)[0], c.saw, 1e-5) << c.micros;
        EXPECT_NEAR(Uniform("u_neg", 1)[0], -c.saw, 1e-5) << c.micros;
        EXPECT_NEAR(Uniform("tx_pTime", 1)[0], c.micros / 1e6, 1e-5) << c.micros;
    }
    EXPECT_EQ(Uniform("u_four", 4), (std::vector<float>{1, 2, 3, 4})) << "a 4-element array, set whole";
    // The sampler parameter names a sprite: its size and texel size go with it.
    EXPECT_EQ(Uniform("u_noiseDimensions", 2), (std::vector<float>{16, 16}));
    EXPECT_EQ(Uniform("u_noiseTexelSize", 2), (std::vector<float>{1.0f / 16, 1.0f / 16}));
}

TEST_F(EffectsDrawGame, TheLayerLeavesTheMatricesAndCameraAsItFoundThem) {
    if (!StartOnGl(Game(Filter::OwnLayer))) GTEST_SKIP() << "no OpenGL device here";
    Frames(1);
    RoomLayer* top = Layer_FindLayerByName(CurrentRoom, "Top");
    ASSERT_NE(top, nullptr);
    const int32_t target = GR_Surface_Create(640, 480, -1, 6);
    ASSERT_TRUE(GR_Surface_SetTarget(0, target, -1));
    CCamera* camera = g_CameraManager.CreateCamera();
    camera->BuildOrthoView(10, 20, 320, 240, 0);
    g_CameraManager.SetActiveCamera(camera->GetId());
    camera->Apply();
    Matrix44 before[3];
    for (int m = 0; m < 3; ++m) GR_GetMatrix(m, &before[m]);

    Layer_CallEffectHook(top, "layer_begin", EVENT_DRAW, 0);
    EXPECT_NE(GR_Surface_GetTarget(), target) << "the layer draws into a temporary surface";
    Layer_CallEffectHook(top, "layer_end", EVENT_DRAW, 0);
    EXPECT_EQ(GR_Surface_GetTarget(), target);
    ASSERT_NE(g_CameraManager.GetActiveCamera(), nullptr);
    EXPECT_EQ(g_CameraManager.GetActiveCamera()->GetId(), camera->GetId());
    for (int m = 0; m < 3; ++m) {
        Matrix44 after;
        GR_GetMatrix(m, &after);
        for (int k = 0; k < 16; ++k)
            EXPECT_FLOAT_EQ(after.m[k], before[m].m[k]) << "matrix " << m << "[" << k << "]";
    }
    // Outside the Draw event, or without a target surface, nothing happens.
    Layer_CallEffectHook(top, "layer_begin", EVENT_DRAW, 64);
    EXPECT_EQ(GR_Surface_GetTarget(), target);
    SurfaceResetTarget();
    const int64_t pooled = static_cast<int64_t>(g_EffectsManager.TempSurfaces().size());
    Layer_CallEffectHook(top, "layer_end", EVENT_DRAW, 0);
    EXPECT_EQ(static_cast<int64_t>(g_EffectsManager.TempSurfaces().size()), pooled);
    g_CameraManager.DestroyCamera(camera->GetId());
    GR_Surface_Free(target, false);
}

} // namespace
