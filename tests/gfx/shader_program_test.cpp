// Shader programs made from the data file's shader records: uniforms and samplers found by name,
// uniform writes as the constant buffers' CPU copies hold them (arrays of short vectors, transposed
// matrices, nothing past a uniform's size), input layouts per vertex format, and uniforms that
// survive a device recovery. Pixel tests draw offscreen through OpenGL (skipped where none starts).
#include "gfx_fixture.h"

#include "datafile/shader_blob.h"
#include "gfx/matrix_set.h"
#include "gfx/shader_asset.h"
#include "gfx/shader_program.h"
#include "gfx/shader_uniforms.h"
#include "gfx/state_cache.h"
#include "runtime/script_exception.h"

#include <memory>

namespace gfx_test {
namespace {

constexpr char kVertex[] = R"(#version 330 core
layout(location = 0) in vec3 in_Position;
layout(location = 1) in vec4 in_Colour;
layout(std140) uniform VertexData { mat4 tx_Matrices[5]; };
out vec4 v_colour;
void main() { gl_Position = tx_Matrices[4] * vec4(in_Position, 1.0); v_colour = in_Colour; }
)";

// The pixel colour is the tint.
constexpr char kTintPixel[] = R"(#version 330 core
layout(std140) uniform PixelData { vec4 tint; };
in vec4 v_colour;
out vec4 o;
void main() { o = tint; }
)";

class ShaderProgramTest : public GfxTest {
protected:
    void TearDown() override {
        GR_Shader_SetCurrent(nullptr);
        ShaderProgram_FreeAll();
        GfxTest::TearDown();
    }

    // A prepared shader asset of the two sources.
    CShader* Make(const char* vertex, const char* pixel, int kind = 0) {
        auto& entry = shaders.emplace_back();
        std::string error;
        EXPECT_TRUE(datafile::BuildShaderBlobs(vertex, pixel, &entry.vertex, &entry.pixel, &error)) << error;
        entry.shader = std::make_unique<CShader>();
        CShader* s = entry.shader.get();
        s->name = "sh_test";
        s->kind = kind;
        s->vertexRecord = entry.vertex.data();
        s->vertexRecordSize = entry.vertex.size();
        s->pixelRecord = entry.pixel.data();
        s->pixelRecordSize = entry.pixel.size();
        EXPECT_TRUE(Shader_Prepare(s)) << (s->errorText ? *s->errorText : "");
        return s;
    }

    // Makes the shader current with the five matrices uploaded, as committing it does.
    void Select(CShader* s) {
        GR_Shader_SetCurrent(s);
        float matrices[5 * 16];
        for (int i = 0; i < 5; ++i) GR_GetMatrix(i, reinterpret_cast<Matrix44*>(matrices + 16 * i));
        Shader_SetUniformMatrices(s->builtinUniforms[SHADER_U_MATRICES], 5, matrices);
    }

    // The bytes of a uniform in its buffer's CPU copy.
    template <typename T>
    std::vector<T> Bytes(const CShader* s, int uniform, size_t count) {
        const ShaderProgram* p = ShaderProgram_Get(s->program);
        const ShaderUniform& u = p->uniforms[uniform];
        std::vector<T> out(count);
        memcpy(out.data(), p->buffers[u.buffer].cpu.data() + u.offset, count * sizeof(T));
        return out;
    }

    static std::string Raised(const std::function<void()>& f) {
        try {
            f();
        } catch (const RuntimeErrorException& e) {
            return e.message();
        }
        return "";
    }

    struct Entry {
        std::vector<uint8_t> vertex, pixel;
        std::unique_ptr<CShader> shader;
    };
    std::vector<Entry> shaders;
};

class ShaderProgramNullTest : public ShaderProgramTest {
protected:
    void SetUp() override { StartDisplay("null"); }
};

class ShaderProgramGlTest : public ShaderProgramTest {
protected:
    void SetUp() override { StartDisplay("gl", 64); }
};

TEST_F(ShaderProgramNullTest, UniformsAndSamplersAreFoundUnderTheirNamesOrThePrefixedOnes) {
    CShader* s = Make(kVertex, R"(
layout(std140) uniform PixelData { vec4 _tint; vec4 plain; vec4 _twice; vec4 twice; };
uniform sampler2D sampler__image;
uniform sampler2D other;
)");
    // The vertex stage's uniforms come first: tx_Matrices is 0.
    const struct {
        const char* name;
        int index;
    } uniforms[] = {{"tx_Matrices", 0}, {"tint", 1},     {"_tint", 1}, {"plain", 2},
                    {"twice", 3},       {"missing", -1}, {"", -1}};
    for (const auto& c : uniforms) EXPECT_EQ(Shader_GetUniformIndex(s, c.name), c.index) << c.name;
    const struct {
        const char* name;
        int slot;
    } samplers[] = {{"image", 0}, {"sampler__image", 0}, {"other", 1}, {"missing", -1}};
    for (const auto& c : samplers) EXPECT_EQ(Shader_GetSamplerIndex(s, c.name), c.slot) << c.name;
    EXPECT_EQ(s->builtinUniforms[SHADER_U_MATRICES], 0);
    EXPECT_EQ(s->builtinUniforms[SHADER_U_FOG_COLOUR], -1);
    EXPECT_EQ(s->baseTextureSampler, -1);
    CShader none;
    EXPECT_EQ(Shader_GetUniformIndex(&none, "tint"), -1);
    EXPECT_EQ(Shader_GetUniformIndex(nullptr, "tint"), -1);
}

TEST_F(ShaderProgramNullTest, ArraysOfShortVectorsTakeOneRegisterPerElement) {
    CShader* s = Make(kVertex, "layout(std140) uniform PixelData { vec2 pairs[3]; float singles[2]; };");
    GR_Shader_SetCurrent(s);
    const int pairs = Shader_GetUniformIndex(s, "pairs"), singles = Shader_GetUniformIndex(s, "singles");
    ASSERT_EQ(ShaderProgram_Get(s->program)->uniforms[pairs].size, 40u);
    const float six[7] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_TRUE(Shader_SetUniformFArray(pairs, 6, six));
    EXPECT_EQ(Bytes<float>(s, pairs, 10), (std::vector<float>{1, 2, 0, 0, 3, 4, 0, 0, 5, 6}));
    // 2 columns x 1 row x 3 elements hold 6 values.
    const float seven[7] = {9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(Raised([&] { Shader_SetUniformFArray(pairs, 7, seven); }),
              "shader_set_uniform_f_array: Array too large for shader");
    EXPECT_EQ(Bytes<float>(s, pairs, 2), (std::vector<float>{1, 2}));
    // Too little for one element, and more elements than the uniform has registers for.
    EXPECT_TRUE(Shader_SetUniformFArray(pairs, 1, seven));
    EXPECT_NE(Console().find("Trying to set too little data for shader uniform pairs...\n"),
              std::string::npos);
    const double four[4] = {1, 2, 3, 4};
    EXPECT_TRUE(Shader_SetUniformF(singles, 4, four));
    EXPECT_NE(Console().find("Trying to set too much data for shader uniform singles...\n"),
              std::string::npos);
    EXPECT_EQ(Bytes<float>(s, singles, 1), (std::vector<float>{0}));
    // Without a current shader, or with an index outside the program's uniforms: nothing.
    EXPECT_FALSE(Shader_SetUniformF(99, 1, four));
    EXPECT_FALSE(Shader_SetUniformF(-1, 1, four));
    GR_Shader_SetCurrent(nullptr);
    EXPECT_FALSE(Shader_SetUniformF(pairs, 1, four));
}

TEST_F(ShaderProgramNullTest, MatricesOfKindOneArriveTransposedAndNoWriteLeavesItsUniform) {
    constexpr char kPixel[] =
        "layout(std140) uniform PixelData { mat4 m; vec4 after; mat3 n; vec4 sentinel; };";
    float a[80];
    for (int i = 0; i < 80; ++i) a[i] = float(i + 1);
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        CShader* s = Make(kVertex, kPixel, kind);
        GR_Shader_SetCurrent(s);
        const int m = Shader_GetUniformIndex(s, "m"), n = Shader_GetUniformIndex(s, "n");
        const int after = Shader_GetUniformIndex(s, "after"),
                  sentinel = Shader_GetUniformIndex(s, "sentinel");
        // Five matrices given to a uniform of one: only its own 64 bytes change.
        EXPECT_TRUE(Shader_SetUniformMatrices(m, 5, a));
        const std::vector<float> got = Bytes<float>(s, m, 16);
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) EXPECT_EQ(got[r * 4 + c], kind == 1 ? a[c * 4 + r] : a[r * 4 + c]);
        }
        EXPECT_EQ(Bytes<float>(s, after, 4), (std::vector<float>{0, 0, 0, 0}));
        // A 3x3 of nine values: three registers of a column each, the last register to its 44 bytes.
        EXPECT_TRUE(Shader_SetUniformFArray(n, 9, a));
        const std::vector<float> three = Bytes<float>(s, n, 11);
        const std::vector<float> transposed = {1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9};
        const std::vector<float> copied = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0};
        EXPECT_EQ(three, kind == 1 ? transposed : copied);
        EXPECT_EQ(Bytes<float>(s, sentinel, 4), (std::vector<float>{0, 0, 0, 0}));
    }
}

TEST_F(ShaderProgramNullTest, AUniformReachingPastItsBufferIsDropped) {
    std::vector<uint8_t> vertex, pixel;
    std::string error;
    ASSERT_TRUE(datafile::BuildShaderBlobs(kVertex, "layout(std140) uniform P { vec4 first; vec4 second; };",
                                           &vertex, &pixel, &error));
    // The second uniform's offset moved to the buffer's last word: its 16 bytes would pass the end.
    uint32_t table = 0;
    memcpy(&table, pixel.data() + 0x20, 4);
    const uint32_t pastEnd = 28;
    memcpy(pixel.data() + table + 32 + 8, &pastEnd, 4);
    CShader s;
    s.vertexRecord = vertex.data(), s.vertexRecordSize = vertex.size();
    s.pixelRecord = pixel.data(), s.pixelRecordSize = pixel.size();
    ASSERT_TRUE(Shader_Prepare(&s));
    EXPECT_EQ(Shader_GetUniformIndex(&s, "first"), 1);
    EXPECT_EQ(Shader_GetUniformIndex(&s, "second"), -1);
    EXPECT_EQ(ShaderProgram_Get(s.program)->uniforms.size(), 2u);
}

TEST_F(ShaderProgramNullTest, DrawingWithAUserShaderCommitsItsBuffersOnceAndLeavesTheBuiltInOnesFlagged) {
    CShader* s = Make(kVertex, kTintPixel);
    Select(s);
    const double green[4] = {0, 1, 0, 1};
    Shader_SetUniformF(Shader_GetUniformIndex(s, "tint"), 4, green);
    const uint64_t uploads = Stats().constantUploads;
    Vertices16(PRIM_TRIANGLELIST, 3);
    VertexBuilder_Flush();
    EXPECT_EQ(Stats().constantUploads, uploads + 2); // the vertex and the pixel buffer
    const ShaderProgram* p = ShaderProgram_Get(s->program);
    EXPECT_EQ(GR_D3D_Context->State().vertexShader, p->vertexShader);
    EXPECT_EQ(GR_D3D_Context->State().psConstants[0], p->buffers[1].buffer);
    const std::vector<uint8_t> pixel = gpu::NullDevice_BufferBytes(p->buffers[1].buffer);
    ASSERT_EQ(pixel.size(), 16u);
    float tint[4];
    memcpy(tint, pixel.data(), 16);
    EXPECT_EQ(tint[1], 1.0f);
    Vertices16(PRIM_LINELIST, 2);
    VertexBuilder_Flush();
    EXPECT_EQ(Stats().constantUploads, uploads + 2); // nothing written since
    EXPECT_EQ(D3DStateCache_DirtyFlags() & kStateBuiltinBuffers, kStateBuiltinBuffers);
}

TEST_F(ShaderProgramGlTest, The24ByteFormatFeedsOnlyThePositionAndTextureCoordinateAShaderDeclares) {
    // The colour is the texture coordinate: right means u = 1, down v = 1.
    CShader* s = Make(R"(#version 330 core
layout(location = 0) in vec3 in_Position;
layout(location = 1) in vec2 in_TextureCoord;
layout(std140) uniform VertexData { mat4 tx_Matrices[5]; };
out vec2 v_uv;
void main() { gl_Position = tx_Matrices[4] * vec4(in_Position, 1.0); v_uv = in_TextureCoord; }
)",
                      R"(#version 330 core
in vec2 v_uv;
out vec4 o;
void main() { o = vec4(v_uv, 0.0, 1.0); }
)");
    Select(s);
    Quad(nullptr, 0, 0, 64, 64, kRed);
    std::vector<uint32_t> screen = ReadScreen();
    // Pixel centres: u and v within half a pixel (2 of 255) of 0 and of 1.
    const auto red = [&](int x, int y) { return At(screen, x, y) & 0xFF; };
    const auto green = [&](int x, int y) { return (At(screen, x, y) >> 8) & 0xFF; };
    EXPECT_LE(red(0, 0), 2u);
    EXPECT_LE(green(0, 0), 2u);
    EXPECT_GE(red(63, 0), 253u);
    EXPECT_LE(green(63, 0), 2u);
    EXPECT_LE(red(0, 63), 2u);
    EXPECT_GE(green(0, 63), 253u);
    // The 16-byte format has no texture coordinate: no layout, said once, and nothing drawn.
    Graphics_Clear(0, 1.0f, 0, kClearColour);
    Vertices16(PRIM_TRIANGLELIST, 3);
    VertexBuilder_Flush();
    Vertices16(PRIM_TRIANGLELIST, 3);
    screen = ReadScreen();
    const std::string message =
        "Could not generate input layout (is there a mismatch between your shader and vertex format?)\n";
    const size_t first = Console().find(message);
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(Console().find(message, first + 1), std::string::npos);
    EXPECT_NE(Console().find("Draw failed due to invalid input layout\n"), std::string::npos);
    EXPECT_EQ(At(screen, 0, 0), 0u);
}

TEST_F(ShaderProgramGlTest, UniformsSurviveADeviceRecovery) {
    CShader* s = Make(kVertex, kTintPixel);
    Select(s);
    const int tint = Shader_GetUniformIndex(s, "tint");
    const double green[4] = {0, 1, 0, 1};
    Shader_SetUniformF(tint, 4, green);
    auto quad = [] {
        auto* v = static_cast<Vertex16*>(VertexBuilder_AllocVertices(PRIM_TRIANGLESTRIP, nullptr, 16, 4));
        v[0] = {0, 0, 0, kWhite}, v[1] = {64, 0, 0, kWhite}, v[2] = {0, 64, 0, kWhite},
        v[3] = {64, 64, 0, kWhite};
    };
    quad();
    EXPECT_EQ(At(ReadScreen(), 10, 10), kGreen);
    const int devices = Display_DeviceCreations();
    Display_SwapChain()->InjectPresentResult(gpu::kDeviceRemoved);
    GR_D3D_Present(true);
    ASSERT_EQ(Display_DeviceCreations(), devices + 1);
    GR_D3D_StartFrame();
    Graphics_Clear(kBlue, 1.0f, 0, kClearColour);
    EXPECT_EQ(GR_Shader_Current(), s);
    EXPECT_EQ(Shader_GetUniformIndex(s, "tint"), tint);
    quad();
    EXPECT_EQ(At(ReadScreen(), 10, 10), kGreen);
}

} // namespace
} // namespace gfx_test
