// A shader of the data file in a running game, drawn offscreen through OpenGL: an object's Draw
// event selects a shader whose pixel is a uniform colour times the base texture, sets the colour
// through the typed entries and draws a textured quad; the frame holds the texels times the colour.
// Skipped where OpenGL cannot start.
#include <cstring>
#include <vector>

#include "base/memory_manager.h"
#include "draw/shader_functions.h"
#include "draw/shader_table.h"
#include "game_fixture.h"
#include "gfx/shader_asset.h"
#include "gfx/shader_program.h"
#include "gfx/texture.h"
#include "gfx/vertex_builder.h"
#include "platform/gpu/gpu.h"

namespace {

constexpr char kVertex[] = R"(#version 330 core
layout(location = 0) in vec3 in_Position;
layout(location = 1) in vec4 in_Colour;
layout(location = 2) in vec2 in_TextureCoord;
layout(std140) uniform VertexData { mat4 tx_Matrices[5]; };
out vec2 v_uv;
void main() { gl_Position = tx_Matrices[4] * vec4(in_Position, 1.0); v_uv = in_TextureCoord; }
)";
constexpr char kPixel[] = R"(#version 330 core
layout(std140) uniform PixelData { vec4 u_tint; };
uniform sampler2D tx_BaseTexture;
in vec2 v_uv;
out vec4 o;
void main() { o = u_tint * texture(tx_BaseTexture, v_uv); }
)";

// Texels as the texture holds them: bytes red, green, blue, alpha.
constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
    return r | g << 8 | b << 16 | a << 24;
}
const std::vector<uint32_t> kTexels = {Rgba(200, 100, 40), Rgba(255, 255, 255), Rgba(0, 50, 250),
                                       Rgba(120, 240, 60)};
constexpr double kTint[4] = {0.5, 1.0, 0.2, 1.0};
constexpr int kQuad = 16; // the quad's side on screen; each texel covers 8 x 8 pixels

GRTexture* g_Texture = nullptr;

// Draw: the shader, its colour, a 16 x 16 quad of the 2 x 2 texture at the origin, then back to
// the built-in shaders.
TXL_EVENT(painter, Draw_0) {
    TXL_ENTER_EVENT(painter, Draw_0);
    if (!g_Texture) {
        g_Texture = GR_Texture_CreateFromPixels(kTexels.data(), uint32_t(kTexels.size() * 4), 2, 2, nullptr,
                                                TEXFMT_RGBA8, kTexCreateRawCopy);
    }
    const int32_t shader = GR_Shader_FindByName("sh_tint");
    ShaderSet(shader);
    RValue args[5];
    RValue_InitReal(&args[0], Shader_GetUniformIndex(Shader_Get(shader), "u_tint"));
    for (int k = 0; k < 4; ++k) RValue_InitReal(&args[1 + k], kTint[k]);
    ShaderSetUniformF(5, args);
    struct Vertex {
        float u, v;
        uint32_t colour;
        float x, y, z;
    };
    const float s = kQuad;
    const Vertex quad[6] = {{0, 0, ~0u, 0, 0, 0}, {1, 0, ~0u, s, 0, 0}, {1, 1, ~0u, s, s, 0},
                            {1, 1, ~0u, s, s, 0}, {0, 1, ~0u, 0, s, 0}, {0, 0, ~0u, 0, 0, 0}};
    void* at = VertexBuilder_AllocVertices(PRIM_TRIANGLELIST, g_Texture, 24, 6);
    memcpy(at, quad, sizeof quad);
    ShaderReset();
}

#define SHADER_GAME_FUNCTIONS(X) X(txl_Object_painter_Draw_0)
const CompiledFunctionEntry kRows[] = {SHADER_GAME_FUNCTIONS(TXL_ROW)};

class ShaderGameTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        setenv("SKARROW_GPU", "gl", 1);
        const bool gl = GR_D3D_Init(nullptr, 16, 16, 0) && strcmp(GR_D3D_Device->BackendName(), "gl") == 0;
        Display_Shutdown();
        if (!gl) GTEST_SKIP() << "no OpenGL here (through EGL offscreen)";
        UseRows(kRows, std::size(kRows));
    }
    void TearDown() override {
        if (g_Texture) GR_Texture_Free(g_Texture);
        g_Texture = nullptr;
        Shader_FreeAll();
        GameTest::TearDown();
    }
};

TEST_F(ShaderGameTest, TheFrameHoldsTheTexelsTimesTheUniformColour) {
    datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
    w.AddShader("sh_other", kVertex, kPixel);
    w.AddShader("sh_tint", kVertex, kPixel);
    w.AddObject("obj_painter").On(datafile::kEventDraw, 0, "txl_Object_painter_Draw_0");
    w.AddRoom("rm_only").Instance(0, 0, "obj_painter");
    Start(w);
    const CShader* shader = Shader_Get(1);
    ASSERT_NE(shader, nullptr);
    ASSERT_FALSE(shader->errorText) << *shader->errorText;
    Frames(1);
    ASSERT_EQ(GR_Shader_Current(), nullptr);

    int32_t format = 0;
    uint8_t* block = GR_Screen_GrabRect(0, 0, kQuad, kQuad, &format);
    ASSERT_NE(block, nullptr);
    std::vector<uint32_t> screen(kQuad * kQuad);
    memcpy(screen.data(), block, screen.size() * 4);
    MemMgr_Free(block);
    for (int texel = 0; texel < 4; ++texel) {
        const int x = (texel % 2) * 8 + 4, y = (texel / 2) * 8 + 4;
        const uint32_t got = screen[y * kQuad + x];
        for (int c = 0; c < 4; ++c) {
            const double expected = ((kTexels[texel] >> (8 * c)) & 0xFF) * kTint[c];
            EXPECT_NEAR(double((got >> (8 * c)) & 0xFF), expected, 1.0)
                << "texel " << texel << " channel " << c;
        }
    }
}

} // namespace
