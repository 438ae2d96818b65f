// The built-in shaders draw what the fixed pipeline would: pixels read back from an offscreen
// OpenGL device (skipped where none can start). Also the input elements of user vertex formats.
#include "gfx_fixture.h"

#include "gfx/builtin_shaders.h"
#include "gfx/render_state.h"
#include "gfx/state_cache.h"
#include "gfx/vertex_format.h"

namespace gfx_test {
namespace {

class BuiltinShaderPixelTest : public GfxTest {
protected:
    void SetUp() override { StartDisplay("gl", 64); }

    void Triangle16(float x0, float y0, float x1, float y1, float x2, float y2, uint32_t colour) {
        auto* v = static_cast<Vertex16*>(VertexBuilder_AllocVertices(PRIM_TRIANGLELIST, nullptr, 16, 3));
        ASSERT_NE(v, nullptr);
        v[0] = {x0, y0, 0, colour}, v[1] = {x1, y1, 0, colour}, v[2] = {x2, y2, 0, colour};
    }
};

TEST_F(BuiltinShaderPixelTest, OpaqueTriangleCoversExactlyItsPixels) {
    // Edges that miss every pixel centre: the pixels with x + y <= 7 are inside.
    Triangle16(0.25f, 0.25f, 8.25f, 0.25f, 0.25f, 8.25f, kRed);
    const std::vector<uint32_t> screen = ReadScreen();
    int covered = 0;
    for (int y = 0; y < screenSide; ++y) {
        for (int x = 0; x < screenSide; ++x) {
            EXPECT_EQ(At(screen, x, y), x + y <= 7 ? kRed : 0u) << x << "," << y;
            covered += At(screen, x, y) == kRed;
        }
    }
    EXPECT_EQ(covered, 36);
}

TEST_F(BuiltinShaderPixelTest, TexturedQuadShowsTheTexelsOfItsTexture) {
    GRTexture* texture = MakeTexture(2, 2, {kRed, kGreen, kBlue, kWhite});
    Quad(texture, 0, 0, 8, 8, kWhite);
    const std::vector<uint32_t> screen = ReadScreen();
    EXPECT_EQ(At(screen, 1, 1), kRed);
    EXPECT_EQ(At(screen, 6, 1), kGreen);
    EXPECT_EQ(At(screen, 1, 6), kBlue);
    EXPECT_EQ(At(screen, 6, 6), kWhite);
    EXPECT_EQ(At(screen, 9, 9), 0u);
}

TEST_F(BuiltinShaderPixelTest, AlphaTestDiscardsAlphaAtTheReferenceAndKeepsAlphaAbove) {
    RenderStateManager::SetRenderState(RS_ALPHATESTENABLE, 1);
    RenderStateManager::SetRenderState(RS_ALPHAREF, 128); // 0.5 of 255
    RenderStateManager::SetRenderState(RS_BLENDENABLE, 0);
    GRTexture* white = MakeTexture(1, 1, {kWhite});
    Quad(white, 0, 0, 4, 4, Rgba(255, 0, 0, 128));
    Quad(white, 4, 0, 4, 4, Rgba(255, 0, 0, 130)); // 0.51
    const std::vector<uint32_t> screen = ReadScreen();
    EXPECT_EQ(At(screen, 1, 1), 0u);
    EXPECT_EQ(At(screen, 5, 1), Rgba(255, 0, 0, 130));
}

TEST_F(BuiltinShaderPixelTest, FogStartKeepsTheColourAndFogEndTakesTheFogColour) {
    // The default view looks from z = -16000: a vertex at z lies at view depth z + 16000.
    RenderStateManager::SetRenderState(RS_FOGENABLE, 1);
    RenderStateManager::SetRenderState(RS_FOGCOLOR, 0x00FF00);
    RenderStateManager::SetRenderStateFloat(RS_FOGSTART, 16000.0f);
    RenderStateManager::SetRenderStateFloat(RS_FOGEND, 16100.0f);
    GRTexture* white = MakeTexture(1, 1, {kWhite});
    Quad(white, 0, 0, 4, 4, kRed, 0.0f);
    Quad(white, 4, 0, 4, 4, kRed, 100.0f);
    Quad(white, 8, 0, 4, 4, kRed, 50.0f);
    const std::vector<uint32_t> screen = ReadScreen();
    EXPECT_EQ(At(screen, 1, 1), kRed);
    EXPECT_EQ(At(screen, 5, 1), kGreen);
    const uint32_t half = At(screen, 9, 1);
    EXPECT_NEAR(half & 0xFF, 128, 2);
    EXPECT_NEAR((half >> 8) & 0xFF, 128, 2);
}

TEST_F(BuiltinShaderPixelTest, StateChangeBetweenTwoDrawsLeavesTheFirstUnderTheOldState) {
    RenderStateManager::SetRenderState(RS_FOGCOLOR, 0x00FF00);
    RenderStateManager::SetRenderStateFloat(RS_FOGSTART, -1.0f);
    RenderStateManager::SetRenderStateFloat(RS_FOGEND, 0.0f);
    GRTexture* white = MakeTexture(1, 1, {kWhite});
    Quad(white, 0, 0, 4, 4, kRed);
    RenderStateManager::SetRenderState(RS_FOGENABLE, 1);
    Quad(white, 4, 0, 4, 4, kRed);
    const std::vector<uint32_t> screen = ReadScreen();
    EXPECT_EQ(At(screen, 1, 1), kRed);
    EXPECT_EQ(At(screen, 5, 1), kGreen);
}

// The 36-byte format with lighting on: a face turned to a white light is lit white, one turned
// away keeps only the ambient colour; with lighting off the vertex colour passes unchanged.
TEST_F(BuiltinShaderPixelTest, LitNormalsTakeTheLambertTermAndAmbient) {
    struct Vertex36 {
        float x, y, z, nx, ny, nz;
        uint32_t colour;
        float u, v;
    };
    auto quad = [](float x, float nz, uint32_t colour) {
        auto* v = static_cast<Vertex36*>(VertexBuilder_AllocVertices(PRIM_TRIANGLELIST, nullptr, 36, 6));
        const float corners[6][2] = {{0, 0}, {4, 0}, {4, 4}, {4, 4}, {0, 4}, {0, 0}};
        for (int i = 0; i < 6; ++i) v[i] = {x + corners[i][0], corners[i][1], 0, 0, 0, nz, colour, 0, 0};
    };
    Light_DefineDirection(0, 0, 0, 1, 0xFFFFFF); // travelling along +z
    Light_Enable(0, true);
    Light_SetAmbient(0x000040);
    RenderStateManager::SetLighting(true);
    quad(0, -1, kWhite); // faces the light
    quad(4, 1, kWhite);  // faces away
    VertexBuilder_Flush();
    RenderStateManager::SetLighting(false);
    quad(8, 1, kRed);
    const std::vector<uint32_t> screen = ReadScreen();
    Light_Enable(0, false);
    Light_SetAmbient(0);
    EXPECT_EQ(At(screen, 1, 1), kWhite);
    EXPECT_EQ(At(screen, 5, 1), Rgba(0x40, 0, 0));
    EXPECT_EQ(At(screen, 9, 1), kRed);
}

// A point light lights with full strength strictly inside its range: each corner of the quad lies
// 6 from the light (offsets 4, 2 and 4), so a range of 6 adds nothing and one just above it the
// Lambert term 4 / 6.
TEST_F(BuiltinShaderPixelTest, APointLightAtExactlyItsRangeAddsNothing) {
    struct Vertex36 {
        float x, y, z, nx, ny, nz;
        uint32_t colour;
        float u, v;
    };
    RenderStateManager::SetLighting(true);
    Light_SetAmbient(0);
    Light_Enable(0, true);
    const float ranges[2] = {6.0f, 6.001f};
    for (int i = 0; i < 2; ++i) {
        const float cx = 20.0f + 20.0f * i, cy = 20.0f;
        Light_DefinePoint(0, cx, cy, -4, ranges[i], 0xFFFFFF);
        auto* v = static_cast<Vertex36*>(VertexBuilder_AllocVertices(PRIM_TRIANGLESTRIP, nullptr, 36, 4));
        const float corners[4][2] = {{-4, -2}, {4, -2}, {-4, 2}, {4, 2}};
        for (int k = 0; k < 4; ++k)
            v[k] = {cx + corners[k][0], cy + corners[k][1], 0, 0, 0, -1, kWhite, 0, 0};
        VertexBuilder_Flush();
    }
    const std::vector<uint32_t> screen = ReadScreen();
    RenderStateManager::SetLighting(false);
    Light_Enable(0, false);
    EXPECT_EQ(At(screen, 20, 20), Rgba(0, 0, 0));
    const uint32_t lit = At(screen, 40, 20);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR((lit >> (8 * channel)) & 0xFF, 170, 2) << channel;
}

TEST_F(BuiltinShaderPixelTest, UserFormatDrawsThroughItsPairsCachedLayout) {
    VertexFormat* format = VertexFormat_Begin();
    VertexFormat_AddElement(format, VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION, 1);
    VertexFormat_AddElement(format, VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR, 2);
    VertexFormat_AddElement(format, VERTEX_TYPE_FLOAT2, VERTEX_USAGE_TEXCOORD, 4);
    const uint32_t id = static_cast<uint32_t>(VertexFormat_End(format));
    ASSERT_EQ(format->usageMask, 0x16u);
    struct Vertex {
        float x, y;
        uint32_t colour;
        float u, v;
    };
    GRTexture* texture = MakeTexture(1, 1, {kGreen});
    auto* v = static_cast<Vertex*>(VertexBuilder_AllocVertices(PRIM_TRIANGLESTRIP, texture, id, 4));
    ASSERT_NE(v, nullptr);
    v[0] = {0, 0, kWhite, 0, 0}, v[1] = {4, 0, kWhite, 1, 0}, v[2] = {0, 4, kWhite, 0, 1},
    v[3] = {4, 4, kWhite, 1, 1};
    const std::vector<uint32_t> screen = ReadScreen();
    VertexFormat_Delete(id);
    EXPECT_EQ(At(screen, 1, 1), kGreen);
    EXPECT_EQ(Console().find("Draw failed"), std::string::npos);
}

TEST(VertexFormatInputElements, SemanticIndexCountsEarlierElementsOfTheSameUsage) {
    VertexFormat* format = VertexFormat_Begin();
    VertexFormat_AddElement(format, VERTEX_TYPE_FLOAT3, VERTEX_USAGE_POSITION, 1);
    VertexFormat_AddElement(format, VERTEX_TYPE_FLOAT2, VERTEX_USAGE_TEXCOORD, 2);
    VertexFormat_AddElement(format, VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR, 4);
    VertexFormat_AddElement(format, VERTEX_TYPE_FLOAT2, VERTEX_USAGE_TEXCOORD, 8);
    VertexFormat_AddElement(format, VERTEX_TYPE_UBYTE4, 6, 16);
    const uint32_t id = static_cast<uint32_t>(VertexFormat_End(format));
    ASSERT_EQ(VertexFormat_Get(id), format);
    EXPECT_EQ(format->stride, 12u + 8 + 4 + 8 + 4);
    struct Expected {
        const char* semantic;
        uint32_t index;
        gpu::Format format;
        uint32_t offset;
    };
    const Expected expected[] = {{"POSITION", 0, gpu::Format::R32G32B32_Float, 0},
                                 {"TEXCOORD", 0, gpu::Format::R32G32_Float, 12},
                                 {"COLOR", 0, gpu::Format::R8G8B8A8_UNorm, 20},
                                 {"TEXCOORD", 1, gpu::Format::R32G32_Float, 24},
                                 {"BLENDINDICES", 0, gpu::Format::R8G8B8A8_UInt, 32}};
    for (int i = 0; i < 5; ++i) {
        const gpu::InputElementDesc& e = format->inputElements[i];
        EXPECT_STREQ(e.semanticName, expected[i].semantic) << i;
        EXPECT_EQ(e.semanticIndex, expected[i].index) << i;
        EXPECT_EQ(e.format, expected[i].format) << i;
        EXPECT_EQ(e.alignedByteOffset, expected[i].offset) << i;
        EXPECT_EQ(e.inputSlot, 0u);
    }
    VertexFormat_Delete(id);
    EXPECT_EQ(VertexFormat_Get(id), nullptr);
}

} // namespace
} // namespace gfx_test
