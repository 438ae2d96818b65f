// Clearing within the viewport, the matrix set with its products and the orthographic view of a
// pixel rectangle, and the view-frustum sphere tests.
#include "gfx_fixture.h"

#include "gfx/matrix_set.h"
#include "gfx/view_frustum.h"
#include "runtime/value.h"

#include <cmath>

namespace gfx_test {
namespace {

Matrix44 Scale(float x, float y, float z) {
    Matrix44 m;
    Matrix_Identity(&m);
    m.m[0] = x, m.m[5] = y, m.m[10] = z;
    return m;
}

Matrix44 Numbered(float start) {
    Matrix44 m;
    for (int i = 0; i < 16; ++i) m.m[i] = start + float(i) * 0.5f;
    return m;
}

void ExpectMatrixNear(const Matrix44& a, const Matrix44& b) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], 1e-3f * std::max(1.0f, std::fabs(b.m[i]))) << i;
}

class ClearTest : public GfxTest {
protected:
    void SetUp() override { StartDisplay("gl"); }

    GRTexture* Target(int w, int h) {
        GRTexture* t = GR_Texture_Create(w, h, 0, kTexCreateRenderTarget, TEXFMT_RGBA8);
        textures.push_back(t);
        return t;
    }
    std::vector<uint32_t> Texels(GRTexture* t) {
        std::vector<uint32_t> texels(size_t(t->width) * t->height);
        uint8_t* block = GR_Texture_ReadRect(t, 0, 0, t->width, t->height);
        if (block) memcpy(texels.data(), block, texels.size() * 4);
        MemMgr_Free(block);
        return texels;
    }
    // The depth of the screen's depth buffer isn't bound here: a depth texture of the screen's size.
    GRTexture* DepthTarget() {
        GRTexture* depth = GR_Texture_Create(kSize, kSize, 0, kTexCreateDepth, TEXFMT_DEPTH);
        textures.push_back(depth);
        GR_SetRenderTarget(0, GR_ScreenTexture(), depth);
        return depth;
    }
};

TEST_F(ClearTest, FullViewportClearsOnTheDeviceWithTheColourBytes) {
    const gpu::DeviceStats before = Stats();
    Graphics_Clear(0x80FF0000u, 1.0f, 0, kClearColour); // bytes 00 00 FF 80
    EXPECT_EQ(Stats().draws, before.draws);
    EXPECT_EQ(Stats().clears, before.clears + 1);
    EXPECT_EQ(Graphics_LastClearColour(), 0x80FF0000u);
    const std::vector<uint32_t> screen = ReadScreen();
    EXPECT_EQ(At(screen, 0, 0), Rgba(0, 0, 255, 128));
    EXPECT_EQ(At(screen, kSize - 1, kSize - 1), Rgba(0, 0, 255, 128));
}

TEST_F(ClearTest, SmallerViewportDrawsOneQuadPerTargetInsideIt) {
    GRTexture* first = Target(kSize, kSize);
    GRTexture* second = Target(kSize, kSize);
    ASSERT_TRUE(GR_PushRenderTarget());
    GR_SetRenderTarget(0, first, nullptr);
    GR_SetRenderTarget(1, second, nullptr);
    Graphics_Clear(kGreen, 1.0f, 0, kClearColour);
    GR_SetViewport(4, 2, 8, 6);
    const gpu::DeviceStats before = Stats();
    Graphics_Clear(kRed, 1.0f, 0, kClearColour);
    EXPECT_EQ(Stats().draws, before.draws + 2);
    EXPECT_EQ(GR_RenderTargetTop().colours[1], second); // the bindings are back
    RestoreRenderTarget();
    GR_SetViewport(0, 0, kSize, kSize);
    for (GRTexture* t : {first, second}) {
        const std::vector<uint32_t> texels = Texels(t);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const bool inside = x >= 4 && x < 12 && y >= 2 && y < 8;
                ASSERT_EQ(texels[y * kSize + x], inside ? kRed : kGreen) << x << "," << y;
            }
        }
    }
}

TEST_F(ClearTest, QuadClearWritesOnlyWhatItsFlagsName) {
    GRTexture* depth = DepthTarget();
    Graphics_Clear(kGreen, 1.0f, 0, kClearColour | kClearDepthBuffer);
    GR_SetViewport(0, 0, 8, 8);
    Graphics_Clear(kRed, 0.25f, 0, kClearColour); // colour only: depth stays 1
    GR_SetViewport(8, 8, 8, 8);
    Graphics_Clear(kBlue, 0.5f, 0, kClearDepthBuffer); // depth only: colour stays green
    GR_SetViewport(0, 0, kSize, kSize);
    const std::vector<uint32_t> screen = ReadScreen();
    float* depths = GR_Texture_ReadDepth(depth);
    ASSERT_NE(depths, nullptr);
    EXPECT_EQ(At(screen, 1, 1), kRed);
    EXPECT_NEAR(depths[1 * kSize + 1], 1.0f, 1e-6f);
    EXPECT_EQ(At(screen, 9, 9), kGreen);
    EXPECT_NEAR(depths[9 * kSize + 9], 0.5f, 1e-6f);
    EXPECT_NEAR(depths[9 * kSize + 1], 1.0f, 1e-6f);
    MemMgr_Free(depths);
}

TEST_F(ClearTest, MatrixProductsFollowEachSet) {
    const Matrix44 world = Scale(2, 3, 4), view = Numbered(1), projection = Numbered(-2);
    GR_SetMatrices(&world, &view, nullptr);
    GR_ViewProjection();
    const uint64_t builds = GR_ViewProjectionBuilds();
    GR_SetMatrix(MATRIX_PROJECTION, projection);
    Matrix44 worldView, expected;
    Matrix_Multiply(&worldView, world, view);
    Matrix_Multiply(&expected, worldView, projection);
    ExpectMatrixNear(*GR_GetMatrixPointer(MATRIX_WORLD_VIEW_PROJECTION), expected);
    Matrix44 viewProjection;
    Matrix_Multiply(&viewProjection, view, projection);
    ExpectMatrixNear(GR_ViewProjection(), viewProjection);
    GR_ViewProjection();
    EXPECT_EQ(GR_ViewProjectionBuilds(), builds + 1);

    // Only a projection: world-view stays, world-view-projection follows.
    const Matrix44 other = Numbered(3);
    GR_SetMatrices(nullptr, nullptr, &other);
    ExpectMatrixNear(*GR_GetMatrixPointer(MATRIX_WORLD_VIEW), worldView);
    Matrix_Multiply(&expected, worldView, other);
    ExpectMatrixNear(*GR_GetMatrixPointer(MATRIX_WORLD_VIEW_PROJECTION), expected);
}

TEST_F(ClearTest, OrthoForRectMapsPixelsToPixels) {
    GRTexture* target = Target(320, 240);
    ASSERT_TRUE(GR_PushRenderTarget());
    GR_SetRenderTarget(0, target, nullptr);
    GR_SetViewport(0, 0, 320, 240);
    Graphics_Clear(0, 1.0f, 0, kClearColour);
    g_SpriteCullOff = false;
    GR_SetOrthoForRect(0, 0, 320, 240, 0);
    EXPECT_TRUE(g_SpriteCullOff);
    for (auto [x, y] : {std::pair<float, float>{0, 0}, {319, 239}}) {
        auto* v = static_cast<Vertex16*>(VertexBuilder_AllocVertices(PRIM_TRIANGLESTRIP, nullptr, 16, 4));
        v[0] = {x, y, 0, kRed}, v[1] = {x + 1, y, 0, kRed}, v[2] = {x, y + 1, 0, kRed},
        v[3] = {x + 1, y + 1, 0, kRed};
    }
    RestoreRenderTarget();
    const std::vector<uint32_t> texels = Texels(target);
    int red = 0;
    for (uint32_t t : texels) red += t == kRed;
    EXPECT_EQ(red, 2);
    EXPECT_EQ(texels[0], kRed);
    EXPECT_EQ(texels[239 * 320 + 319], kRed);
}

// The default 2D view of the 16 x 16 screen: x and y from 0 to 16, z between the near and far planes.
class FrustumTest : public GfxTest {
protected:
    void SetUp() override { StartDisplay("null"); }
};

TEST_F(FrustumTest, SpheresAgainstThePlanes) {
    struct Case {
        float x, y, z, radius;
        bool visible;
    } cases[] = {
        {8, 8, 0, 0, true},         {-0.5f, 8, 0, 1, true}, // just outside the left plane, within the radius
        {-1.5f, 8, 0, 1, false},    {0, 8, 0, 0, true},     // a point on the plane is inside
        {16.5f, 8, 0, 0.4f, false}, {8, 17, 0, 1.5f, true},
        {8, 8, 16001, 0.5f, false}, {8, 8, -15999.5f, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << "," << c.z << " r " << c.radius);
        EXPECT_EQ(Frustum_SphereVisible(c.x, c.y, c.z, c.radius), c.visible);
        const float point[3] = {c.x, c.y, c.z};
        EXPECT_EQ(Sprite_SphereInView(point, c.radius, false), c.visible);
    }
}

TEST_F(FrustumTest, WorldMatrixMovesThePointAndScalesTheRadius) {
    Matrix44 world = Scale(2, 3, 1);
    world.m[13] = 4; // and 4 down
    GR_SetMatrix(MATRIX_WORLD, world);
    // (-1, 4/3, 0) goes to (-2, 8, 0): 2 outside the left plane; the radius grows 3 times.
    const float point[3] = {-1, 4.0f / 3, 0};
    EXPECT_TRUE(Sprite_SphereInView(point, 0.7f, true));
    EXPECT_FALSE(Sprite_SphereInView(point, 0.6f, true));
    EXPECT_FALSE(Sprite_SphereInView(point, 0.7f, false));
    EXPECT_TRUE(Sprite_SphereInView(nullptr, 0, true)); // the origin stays where it is
}

TEST_F(FrustumTest, BuiltinReadsFourNumbersAndGivesABool) {
    RValue args[4], result;
    const double values[2][4] = {{-0.5, 8, 0, 1}, {-1.5, 8, 0, 1}};
    for (int i = 0; i < 2; ++i) {
        for (int a = 0; a < 4; ++a) RValue_InitReal(&args[a], values[i][a]);
        RValue_InitUndefined(&result);
        F_SphereIsVisible(result, nullptr, nullptr, 4, args);
        EXPECT_EQ(result.kind, VALUE_BOOL);
        EXPECT_EQ(result.val, i == 0 ? 1.0 : 0.0);
    }
}

TEST_F(FrustumTest, PlanesFollowTheView) {
    EXPECT_FALSE(Frustum_SphereVisible(40, 8, 0, 1));
    GR_D3D_SetView(32, 0, 16, 16, 0);
    EXPECT_TRUE(Frustum_SphereVisible(40, 8, 0, 1));
    EXPECT_FALSE(Frustum_SphereVisible(8, 8, 0, 1));
}

} // namespace
} // namespace gfx_test
