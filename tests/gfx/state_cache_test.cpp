// The device-state cache: each numbered state marks only its group, each dirty group is rebuilt once
// per draw (constant buffers uploaded, state objects made), the built-in buffers' contents, samplers
// waiting for a texture, the user-shader case, and on OpenGL the pixels of fill mode, culling by
// the winding the final image shows, blend equations and colour masks.
#include "gfx_fixture.h"

#include "gfx/render_state.h"
#include "gfx/state_cache.h"

namespace gfx_test {
namespace {

class StateCacheTest : public GfxTest {
protected:
    void TearDown() override {
        for (int light = 0; light < 8; ++light) Light_Enable(light, false);
        Light_SetAmbient(0);
        GfxTest::TearDown();
    }

    // The words the last draw's constant buffer at a slot held.
    std::vector<float> Constants(bool pixel, int slot) {
        const gpu::PipelineState& s = GR_D3D_Context->State();
        const std::vector<uint8_t> bytes =
            gpu::NullDevice_BufferBytes(pixel ? s.psConstants[slot] : s.vsConstants[slot]);
        std::vector<float> words(bytes.size() / 4);
        memcpy(words.data(), bytes.data(), words.size() * 4);
        return words;
    }

    void Triangle(float x0, float y0, float x1, float y1, float x2, float y2, uint32_t colour) {
        auto* v = static_cast<Vertex16*>(VertexBuilder_AllocVertices(PRIM_TRIANGLELIST, nullptr, 16, 3));
        ASSERT_NE(v, nullptr);
        v[0] = {x0, y0, 0, colour}, v[1] = {x1, y1, 0, colour}, v[2] = {x2, y2, 0, colour};
    }
};

class StateCacheNullTest : public StateCacheTest {
protected:
    void SetUp() override {
        StartDisplay("null");
        D3DStateCache_Apply(true);
        ASSERT_EQ(D3DStateCache_DirtyFlags(), 0u);
    }
};

class StateCacheGlTest : public StateCacheTest {
protected:
    void SetUp() override { StartDisplay("gl", 64); }
};

TEST_F(StateCacheNullTest, AChangedStateRebuildsOnlyItsGroupsOnce) {
    const struct {
        int state;
        uint32_t value;
        uint32_t groups;
        uint64_t uploads; // constant buffers
        uint64_t binds;   // state objects
    } cases[] = {
        {RS_FOGCOLOR, 0x00FF00, kStatePixelMaterial, 1, 0},
        {RS_FOGENABLE, 1, kStatePixelMaterial | kStateVertexMaterial, 2, 0},
        {RS_FOGSTART, 0x40000000, kStateVertexMaterial, 1, 0},
        {RS_ALPHAREF, 7, kStatePixelMaterial, 1, 0},
        {RS_LIGHTING, 0, kStateVertexMaterial, 1, 0},
        {RS_BLENDOP, 1, kStateBlend, 0, 1},
        {RS_STENCILREF, 3, kStateDepthStencil, 0, 1},
        {RS_CULLMODE, 2, kStateRasterizer, 0, 1},
        {RS_ALPHAFUNC, 3, 0, 0, 0}, // kept by the manager, nothing on the device
        {RS_SEPALPHAENABLE, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        D3DStateCache_SetRenderState(c.state, c.value);
        D3DStateCache_SetRenderState(c.state, c.value); // twice: still one rebuild
        EXPECT_EQ(D3DStateCache_DirtyFlags(), c.groups);
        const gpu::DeviceStats before = Stats();
        D3DStateCache_Apply(true);
        EXPECT_EQ(Stats().constantUploads - before.constantUploads, c.uploads);
        EXPECT_EQ(Stats().stateBinds - before.stateBinds, c.binds);
        EXPECT_EQ(D3DStateCache_DirtyFlags(), 0u);
    }
}

TEST_F(StateCacheNullTest, TheBuiltInBuffersHoldTheFogRangeAndTheAlphaReference) {
    RenderStateManager::SetRenderState(RS_FOGENABLE, 1);
    RenderStateManager::SetRenderState(RS_FOGCOLOR, 0x0080FF);
    RenderStateManager::SetRenderState(RS_ALPHATESTENABLE, 1);
    RenderStateManager::SetRenderState(RS_ALPHAREF, 51);
    const struct { float start, end, reciprocal; } ranges[] = {{5, 5, 1.0f}, {0, 4, 0.25f}, {10, 2, 1.0f}};
    for (const auto& r : ranges) {
        RenderStateManager::SetRenderStateFloat(RS_FOGSTART, r.start);
        RenderStateManager::SetRenderStateFloat(RS_FOGEND, r.end);
        Vertices16(PRIM_POINTLIST, 1);
        VertexBuilder_Flush();
        const std::vector<float> vertex = Constants(false, 1);
        ASSERT_EQ(vertex.size(), 4u);
        EXPECT_EQ(vertex[2], r.start);
        EXPECT_EQ(vertex[3], r.reciprocal) << r.start << ".." << r.end;
    }
    const std::vector<float> pixel = Constants(true, 0);
    ASSERT_EQ(pixel.size(), 8u);
    EXPECT_EQ(pixel[1], 1.0f);
    EXPECT_EQ(pixel[2], 128 / 255.0f);
    EXPECT_EQ(pixel[3], 0.0f);
    EXPECT_EQ(pixel[5], 51 / 255.0f);
}

TEST_F(StateCacheNullTest, ASamplerChangeOnAStageWithoutATextureWaitsForOne) {
    GR_SetTexture(3, nullptr);
    D3DStateCache_Apply(true);
    D3DStateCache_SetSamplerState(3, SS_MAGFILTER, 1);
    D3DStateCache_SetSamplerState(3, SS_ADDRESSU, 1);
    D3DStateCache_SetSamplerState(3, SS_ADDRESSV, 0);
    EXPECT_EQ(D3DStateCache_DirtyFlags(), 0u);
    GRTexture* texture = MakeTexture(1, 1, {kWhite});
    GR_SetTexture(3, texture);
    EXPECT_EQ(D3DStateCache_DirtyFlags(), kStateSampler0 << 3);
    D3DStateCache_Apply(true);
    const gpu::SamplerState* sampler = GR_D3D_Context->State().psSamplers[3];
    ASSERT_NE(sampler, nullptr);
    EXPECT_TRUE(sampler->GetDesc().filter & gpu::kFilterMagLinear);
    EXPECT_EQ(sampler->GetDesc().addressU, gpu::TextureAddress::Clamp);
    EXPECT_EQ(sampler->GetDesc().addressV, gpu::TextureAddress::Wrap);
}

TEST_F(StateCacheNullTest, WithAUserShaderTheBuiltInBuffersStayFlagged) {
    D3DStateCache_MarkDirty(0x7FFF);
    const uint64_t uploads = Stats().constantUploads;
    D3DStateCache_Apply(false);
    EXPECT_EQ(D3DStateCache_DirtyFlags(), 0x7001u);
    EXPECT_EQ(Stats().constantUploads, uploads);
    D3DStateCache_Apply(true);
    EXPECT_EQ(D3DStateCache_DirtyFlags(), 0u);
    EXPECT_EQ(Stats().constantUploads, uploads + 4);
}

TEST_F(StateCacheNullTest, ALightRedefinedAsDirectionalLeavesTheEmptyRecordInThePointBlock) {
    Light_SetAmbient(0x102030);
    Light_DefinePoint(2, 10, 20, 30, 100, 0x0000FF);
    Light_Enable(2, true);
    Vertices16(PRIM_POINTLIST, 1);
    VertexBuilder_Flush();
    std::vector<float> lights = Constants(false, 2);
    ASSERT_EQ(lights.size(), 528u / 4);
    const std::vector<float> none = {0, 1, 0, 1, 0, 0, 0, 0};
    auto record = [&](int block, int light) {
        const auto at = lights.begin() + 4 + (block * 8 + light) * 8;
        return std::vector<float>(at, at + 8);
    };
    EXPECT_EQ(std::vector<float>(lights.begin(), lights.begin() + 4),
              (std::vector<float>{0x30 / 255.0f, 0x20 / 255.0f, 0x10 / 255.0f, 1}));
    EXPECT_EQ(record(1, 2), (std::vector<float>{10, 20, 30, 100, 1, 0, 0, 1}));
    EXPECT_EQ(record(0, 2), none);
    Light_DefineDirection(2, 0, 0, 1, 0x00FF00);
    Vertices16(PRIM_POINTLIST, 1);
    VertexBuilder_Flush();
    lights = Constants(false, 2);
    EXPECT_EQ(record(1, 2), none);
    const std::vector<float> directional = record(0, 2);
    EXPECT_EQ(std::vector<float>(directional.begin(), directional.begin() + 3),
              (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(std::vector<float>(directional.begin() + 4, directional.end()),
              (std::vector<float>{0, 1, 0, 1}));
    EXPECT_EQ(record(0, 1), none); // never defined
}

TEST_F(StateCacheGlTest, FillMode1DrawsOnlyATrianglesEdges) {
    for (uint32_t mode : {1u, 3u}) {
        SCOPED_TRACE(mode);
        Graphics_Clear(0, 1.0f, 0, kClearColour);
        RenderStateManager::SetRenderState(RS_FILLMODE, mode);
        Triangle(4.5f, 4.5f, 60.5f, 4.5f, 4.5f, 60.5f, kRed);
        const std::vector<uint32_t> screen = ReadScreen();
        if (mode == 1) {
            EXPECT_EQ(At(screen, 20, 4), kRed); // on the top edge
        }
        EXPECT_EQ(At(screen, 20, 20), mode == 1 ? 0u : kRed); // inside
    }
}

// Culling by the winding the final image shows (row 0 at the top): clockwise faces are front faces.
TEST_F(StateCacheGlTest, CullModesTellFacesByTheirWindingInTheFinalImage) {
    const struct {
        uint32_t cull; // 0 none, 1 clockwise, 2 counter-clockwise
        bool clockwiseDrawn, counterClockwiseDrawn;
    } cases[] = {{0, true, true}, {1, false, true}, {2, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cull);
        Graphics_Clear(0, 1.0f, 0, kClearColour);
        RenderStateManager::SetRenderState(RS_CULLMODE, c.cull);
        Triangle(0, 0, 32, 0, 0, 32, kRed);       // top-left, top-right, bottom-left: clockwise
        Triangle(64, 64, 64, 32, 32, 64, kGreen); // bottom-right, top-right, bottom-left: counter-clockwise
        const std::vector<uint32_t> screen = ReadScreen();
        EXPECT_EQ(At(screen, 4, 4), c.clockwiseDrawn ? kRed : 0u);
        EXPECT_EQ(At(screen, 60, 60), c.counterClockwiseDrawn ? kGreen : 0u);
    }
}

TEST_F(StateCacheGlTest, BlendEquationsAndTheColourMask) {
    const struct {
        uint32_t equation, mask;
        uint32_t expected;
    } cases[] = {
        {1, 15, Rgba(150, 100, 50)},                               // destination minus source
        {2, 15, Rgba(0, 0, 0)},                                    // source minus destination, clamped
        {3, 15, Rgba(50, 100, 150)},                               // minimum
        {4, 15, Rgba(200, 200, 200)}, {0, 1, Rgba(250, 200, 200)}, // red written only
        {0, 0, Rgba(200, 200, 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.equation * 100 + c.mask);
        Graphics_Clear(Rgba(200, 200, 200), 1.0f, 0, kClearColour);
        RenderStateManager::SetRenderState(RS_BLENDENABLE, 1);
        for (int state : {RS_SRCBLEND, RS_DESTBLEND, RS_SRCBLENDALPHA, RS_DESTBLENDALPHA}) {
            RenderStateManager::SetRenderState(state, BLEND_ONE);
        }
        RenderStateManager::SetRenderState(RS_BLENDOP, c.equation);
        RenderStateManager::SetRenderState(RS_BLENDOPALPHA, 0);
        RenderStateManager::SetRenderState(RS_COLORWRITEENABLE, c.mask);
        Triangle(0, 0, 64, 0, 0, 64, Rgba(50, 100, 150));
        const std::vector<uint32_t> screen = ReadScreen();
        RenderStateManager::SetRenderState(RS_COLORWRITEENABLE, 15);
        EXPECT_EQ(At(screen, 4, 4), c.expected);
    }
}

} // namespace
} // namespace gfx_test
