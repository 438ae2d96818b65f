// The shader built-ins on a written game's shaders (null device): selecting and committing, the
// uniforms the runner feeds a committed shader, the uniform setters and their texts, the typed
// entries, texture_set_stage and the texel sizes.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "datafile/qiof_encoder.h"
#include "gfx/font/font_sdf.h"
#include "gfx/matrix_set.h"
#include "gfx/state_cache.h"
#include "gfx/texture_pages.h"
#include "gfx/texture_stages.h"
#include "gfx/tpage_entry.h"
#include "io/buffer.h"
#include "io/buffer_table.h"
#include "runtime/array.h"
#include "runtime/ref_type.h"
#include "shader_fixture.h"
#include "world/event/event_context.h"

namespace draw_test {
namespace {

constexpr int32_t kBuiltins = 0; // every uniform the runner feeds, and the script's own
constexpr int32_t kTint = 1;     // a textured pair with one uniform
constexpr int32_t kGap = 2;      // an empty index
constexpr int32_t kBroken = 3;   // a vertex stage that did not build

class ShaderFunctionsTest : public ShaderGameTest {
protected:
    void SetUp() override {
        datafile::DataFileWriter w = NewGame();
        w.AddShader("sh_builtins", kBuiltinsVertex, kBuiltinsPixel);
        w.AddShader("sh_tint", kTexturedVertex, kTintPixel);
        w.AddShaderGap();
        w.AddShader("sh_broken").vertexError = "vertex stage: syntax error";
        // A page with its image in the file, so the texture table can load it.
        const std::vector<uint32_t> texels(64 * 32, 0xFFFFFFFFu);
        w.AddTexture(
            {0, 0, 64, 32, 0, datafile::EncodeQIOF(reinterpret_cast<const uint8_t*>(texels.data()), 64, 32)});
        w.AddPageEntry({0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0});
        StartGame("null", w);
    }
    void TearDown() override {
        Buffer_FreeAll();
        ShaderGameTest::TearDown();
    }

    static CShader* S(int32_t index) { return Shader_Get(index); }
    // Queues one triangle in the batch (so a flush shows as its draw).
    static void Pending() { VertexBuilder_AllocVertices(PRIM_TRIANGLELIST, nullptr, 16, 3); }
    static RValue Array(const std::vector<double>& values) {
        RValue v;
        RValue_InitUndefined(&v);
        v.flags = 0;
        v.kind = VALUE_ARRAY;
        v.pArray = Array_Create();
        Array_SetLength(v.pArray, static_cast<int32_t>(values.size()));
        for (size_t i = 0; i < values.size(); ++i) RValue_InitReal(&v.pArray->items[i], values[i]);
        return v;
    }
    static std::vector<double> Range(int from, int to) {
        std::vector<double> v;
        for (int i = from; i <= to; ++i) v.push_back(i);
        return v;
    }
    static int Handle(int32_t shader, const char* name) { return Shader_GetUniformIndex(S(shader), name); }
};

TEST_F(ShaderFunctionsTest, SelectingTheSelectedShaderAgainNeitherFlushesNorUploads) {
    if (IsSkipped()) return;
    Call("shader_set", {ShaderRef(kBuiltins)});
    EXPECT_EQ(GR_Shader_Current(), S(kBuiltins));
    EXPECT_FALSE(GR_Shader_IsDirty());

    Pending();
    Fill(S(kBuiltins), "tx_FogStart", 0xAB);
    Call("shader_set", {Number(kBuiltins)}); // a number serves as the index
    ShaderSet(kBuiltins);
    EXPECT_GT(VertexBuilder_Pending(), 0);
    EXPECT_EQ(Uniform<uint8_t>(S(kBuiltins), "tx_FogStart", 1)[0], 0xAB);

    // Another shader: the queued vertices draw first, with the shader they were queued under.
    Call("shader_set", {ShaderRef(kTint)});
    EXPECT_EQ(VertexBuilder_Pending(), 0);
    EXPECT_EQ(GR_Shader_Current(), S(kTint));
    // An empty index keeps the selection.
    Call("shader_set", {ShaderRef(kGap)});
    EXPECT_EQ(GR_Shader_Current(), S(kTint));
    EXPECT_EQ(Shader_GetCurrentIndex(), kTint);
}

TEST_F(ShaderFunctionsTest, ResettingAndTheCurrentShader) {
    if (IsSkipped()) return;
    // Nothing selected: shader_set(-1) changes nothing and flushes nothing.
    Pending();
    Call("shader_set", {Number(-1)});
    EXPECT_GT(VertexBuilder_Pending(), 0);
    EXPECT_EQ(CallNumber("shader_current"), -1);

    Call("shader_set", {ShaderRef(kTint)});
    const RValue& current = Call("shader_current");
    EXPECT_EQ(current.kind, VALUE_REF);
    EXPECT_EQ(RValue_RefType(current), REFTYPE_SHADER);
    EXPECT_EQ(RValue_RefIndex(current), kTint);

    Pending();
    Call("shader_reset", {Number(0)});
    EXPECT_EQ(VertexBuilder_Pending(), 0);
    EXPECT_EQ(GR_Shader_Current(), nullptr);
    EXPECT_EQ(Call("shader_current").kind, VALUE_REAL);
    EXPECT_EQ(CallNumber("shader_current"), -1);
    EXPECT_EQ(GR_Shader_BaseTextureStage(), 0);
    // shader_reset flushes even with nothing to reset.
    Pending();
    ShaderReset();
    EXPECT_EQ(VertexBuilder_Pending(), 0);
}

TEST_F(ShaderFunctionsTest, HandlesOutsideTheTableAreRefused) {
    if (IsSkipped()) return;
    ShaderSet(kTint);
    for (double index : {4.0, -2.0, 1e6}) {
        EXPECT_EQ(ErrorOf([&] { Call("shader_set", {Number(index)}); }), "Illegal shader handle") << index;
        EXPECT_EQ(Shader_GetCurrentIndex(), kTint);
    }
    EXPECT_EQ(ErrorOf([&] { Call("shader_get_name", {Number(4)}); }),
              "shader_get_name argument 1 invalid reference to (shader) - requested 4 max is 4");
    EXPECT_EQ(ErrorOf([&] { Call("shader_is_compiled", {Number(-1)}); }),
              "shader_is_compiled argument 1 invalid reference to (shader) - requested -1 max is 4");
    EXPECT_EQ(ErrorOf([&] { ShaderSet(9); }), "Illegal shader handle");
}

TEST_F(ShaderFunctionsTest, NamesUniformsSamplersAndCompiledStates) {
    if (IsSkipped()) return;
    EXPECT_EQ(Text(Call("shader_get_name", {ShaderRef(kTint)})), "sh_tint");
    EXPECT_EQ(Call("shader_get_name", {Number(kGap)}).kind, VALUE_UNDEFINED);
    EXPECT_EQ(CallNumber("shader_get_uniform", {ShaderRef(kTint), Str("u_tint")}), 1);
    EXPECT_EQ(CallNumber("shader_get_uniform", {ShaderRef(kTint), Str("tint")}), -1);
    EXPECT_EQ(CallNumber("shader_get_uniform", {ShaderRef(kGap), Str("u_tint")}), -1);
    EXPECT_EQ(CallNumber("shader_get_sampler_index", {ShaderRef(kTint), Str("tx_BaseTexture")}), 0);
    EXPECT_EQ(CallNumber("shader_get_sampler_index", {ShaderRef(kBuiltins), Str("tx_BaseTexture")}), -1);
    EXPECT_EQ(CallNumber("shader_is_compiled", {ShaderRef(kTint)}), 1);
    EXPECT_EQ(CallNumber("shader_is_compiled", {ShaderRef(kGap)}), 0);
    EXPECT_EQ(CallNumber("shader_is_compiled", {ShaderRef(kBroken)}), 0);
    EXPECT_EQ(CallNumber("shaders_are_supported"), 1);
}

TEST_F(ShaderFunctionsTest, ScalarSettersWriteOneComponentPerValueUpToFour) {
    if (IsSkipped()) return;
    ShaderSet(kBuiltins);
    const int values = Handle(kBuiltins, "u_values");
    Fill(S(kBuiltins), "u_values", 0xCD);
    Call("shader_set_uniform_f", {Number(values), Number(7.5)});
    std::vector<float> f = Uniform<float>(S(kBuiltins), "u_values", 4);
    EXPECT_EQ(f[0], 7.5f);
    EXPECT_EQ(Uniform<uint8_t>(S(kBuiltins), "u_values", 16)[4], 0xCD); // the other three untouched

    Call("shader_set_uniform_f", {Number(values), Number(1), Number(2), Number(3), Number(4), Number(5)});
    EXPECT_EQ(Uniform<float>(S(kBuiltins), "u_values", 4), (std::vector<float>{1, 2, 3, 4}));

    const int ints = Handle(kBuiltins, "u_ints");
    Call("shader_set_uniform_i", {Number(ints), Number(1.9), Number(-2.7), Number(3e9)});
    EXPECT_EQ(Uniform<int32_t>(S(kBuiltins), "u_ints", 3), (std::vector<int32_t>{1, -2, INT32_MIN}));

    // The typed entries take the values the same way.
    RValue args[3] = {Number(ints), Number(-8.9), Number(6)};
    ShaderSetUniformI(3, args);
    EXPECT_EQ(Uniform<int32_t>(S(kBuiltins), "u_ints", 2), (std::vector<int32_t>{-8, 6}));
    RValue fargs[2] = {Number(values), Number(0.25)};
    ShaderSetUniformF(2, fargs);
    EXPECT_EQ(Uniform<float>(S(kBuiltins), "u_values", 1)[0], 0.25f);
    ShaderSetUniformF(0, fargs); // no handle: nothing
}

TEST_F(ShaderFunctionsTest, ArraySetters) {
    if (IsSkipped()) return;
    ShaderSet(kBuiltins);
    const int pairs = Handle(kBuiltins, "u_pairs");
    Call("shader_set_uniform_f_array", {Number(pairs), Keep(Array(Range(1, 6)))});
    const std::vector<float> p = Uniform<float>(S(kBuiltins), "u_pairs", 10);
    EXPECT_EQ((std::vector<float>{p[0], p[1], p[4], p[5], p[8], p[9]}),
              (std::vector<float>{1, 2, 3, 4, 5, 6}));

    const struct {
        const char* name;
        RValue array;
        const char* error;
    } refusals[] = {
        {"shader_set_uniform_f_array", Number(3), "Illegal argument type"},
        {"shader_set_uniform_f_array", Keep(Array({})), "Illegal array count"},
        {"shader_set_uniform_f_array", Keep(Array(Range(1, 7))),
         "shader_set_uniform_f_array: Array too large for shader"},
        {"shader_set_uniform_i_array", Str("1, 2"), "Illegal argument type"},
        {"shader_set_uniform_i_array", Keep(Array({})), "Illegal array count"},
        {"shader_set_uniform_matrix_array", Number(1), "Illegal argument type"},
        {"shader_set_uniform_matrix_array", Keep(Array(Range(1, 15))), "Illegal array count"},
    };
    for (const auto& r : refusals) {
        EXPECT_EQ(ErrorOf([&] { Call(r.name, {Number(pairs), r.array}); }), r.error) << r.name;
    }

    const int ints = Handle(kBuiltins, "u_ints");
    Call("shader_set_uniform_i_array", {Number(ints), Keep(Array({4.9, -1, 7}))});
    EXPECT_EQ(Uniform<int32_t>(S(kBuiltins), "u_ints", 3), (std::vector<int32_t>{4, -1, 7}));

    // 20 elements: one matrix from the first 16; the second matrix of the uniform untouched.
    const int matrix = Handle(kBuiltins, "u_matrix");
    Fill(S(kBuiltins), "u_matrix", 0xEE);
    Call("shader_set_uniform_matrix_array", {Number(matrix), Keep(Array(Range(1, 20)))});
    const std::vector<float> m = Uniform<float>(S(kBuiltins), "u_matrix", 17);
    EXPECT_EQ(std::vector<float>(m.begin(), m.begin() + 16),
              (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(Uniform<uint8_t>(S(kBuiltins), "u_matrix", 65)[64], 0xEE);

    // shader_set_uniform_matrix: the world matrix.
    Matrix44 world;
    for (int i = 0; i < 16; ++i) world.m[i] = float(i) * 0.5f;
    GR_SetMatrix(MATRIX_WORLD, world);
    Call("shader_set_uniform_matrix", {Number(matrix)});
    EXPECT_EQ(Uniform<float>(S(kBuiltins), "u_matrix", 16), std::vector<float>(world.m, world.m + 16));
}

TEST_F(ShaderFunctionsTest, FloatsFromABuffer) {
    if (IsSkipped()) return;
    ShaderSet(kBuiltins);
    const int values = Handle(kBuiltins, "u_values");
    const int32_t buffer = BufferManager_CreateBuffer(32, BUFFER_FIXED, 4);
    for (int k = 0; k < 8; ++k) {
        RValue v = Number(10 + k);
        GetIBuffer(buffer)->Poke(4 * k, BUFFER_F32, &v);
    }
    Call("shader_set_uniform_f_buffer", {Number(values), Number(buffer), Number(20), Number(3)});
    EXPECT_EQ(Uniform<float>(S(kBuiltins), "u_values", 3), (std::vector<float>{15, 16, 17}));

    const struct {
        double buffer, offset, count;
        const char* error;
    } refusals[] = {
        {99, 0, 1, "Illegal Buffer Index 99"},
        {double(buffer), -4, 1, "Illegal Buffer Offset -4"},
        {double(buffer), 0, 0, "Illegal Buffer Count 0. Trying to read outside of the buffer."},
        {double(buffer), 0, -3, "Illegal Buffer Count -3. Trying to read outside of the buffer."},
        {double(buffer), 28, 2, "Illegal Buffer Count 2. Trying to read outside of the buffer."},
        // 4 x count wraps to 0 in 32 bits: still outside the buffer.
        {double(buffer), 0, 0x40000000,
         "Illegal Buffer Count 1073741824. Trying to read outside of the buffer."},
        {double(buffer), 16, 0x40000001,
         "Illegal Buffer Count 1073741825. Trying to read outside of the buffer."},
    };
    for (const auto& r : refusals) {
        EXPECT_EQ(ErrorOf([&] {
                      Call("shader_set_uniform_f_buffer",
                           {Number(values), Number(r.buffer), Number(r.offset), Number(r.count)});
                  }),
                  r.error);
    }
}

TEST_F(ShaderFunctionsTest, WritesGoToTheSelectedShaderCommittingItFirst) {
    if (IsSkipped()) return;
    GR_Shader_SetPending(S(kTint));
    EXPECT_TRUE(GR_Shader_IsDirty());
    EXPECT_EQ(GR_Shader_Current(), nullptr);
    GR_Shader_SetPending(S(kTint)); // already pending: nothing
    EXPECT_TRUE(GR_Shader_IsDirty());
    Pending();
    RValue args[5] = {Number(Handle(kTint, "u_tint")), Number(0.5), Number(0.25), Number(1), Number(1)};
    ShaderSetUniformF(5, args);
    EXPECT_EQ(VertexBuilder_Pending(), 0);
    EXPECT_EQ(GR_Shader_Current(), S(kTint));
    EXPECT_FALSE(GR_Shader_IsDirty());
    EXPECT_EQ(GR_Shader_BaseTextureStage(), 0);
    EXPECT_EQ(Uniform<float>(S(kTint), "u_tint", 4), (std::vector<float>{0.5f, 0.25f, 1, 1}));
    // Pending the current shader again leaves nothing to commit.
    GR_Shader_SetPending(nullptr);
    GR_Shader_SetPending(S(kTint));
    EXPECT_FALSE(GR_Shader_IsDirty());
}

// The font code's SDF passes reach the shader table through the hooks the drawing layer registers:
// shaders by name, their uniforms, a pass's shader committed and written, then none again.
TEST_F(ShaderFunctionsTest, FontShaderHooksReachTheShaderTable) {
    if (IsSkipped()) return;
    const FontShaderHooks& h = g_FontShaderHooks;
    ASSERT_TRUE(h.findShader && h.uniformIndex && h.setUniformF && h.userShaderCurrent &&
                h.setPendingShader && h.baseTextureStage);
    EXPECT_EQ(h.findShader("sh_tint"), S(kTint));
    EXPECT_EQ(h.findShader("__br_sdf_shader"), nullptr);
    EXPECT_EQ(h.uniformIndex(S(kTint), "u_tint"), Handle(kTint, "u_tint"));
    EXPECT_EQ(h.uniformIndex(S(kTint), "u_none"), -1);
    EXPECT_EQ(h.baseTextureStage(S(kTint)), 0);
    EXPECT_FALSE(h.userShaderCurrent());

    Pending();
    h.setPendingShader(S(kTint));
    EXPECT_EQ(VertexBuilder_Pending(), 0); // the batch drew with the shader before
    EXPECT_EQ(GR_Shader_Current(), S(kTint));
    const float tint[4] = {0.5f, 0.25f, 1, 0.75f};
    h.setUniformF(h.uniformIndex(S(kTint), "u_tint"), 4, tint);
    EXPECT_EQ(Uniform<float>(S(kTint), "u_tint", 4), (std::vector<float>{0.5f, 0.25f, 1, 0.75f}));
    h.setPendingShader(nullptr);
    EXPECT_EQ(GR_Shader_Current(), nullptr);
    EXPECT_FALSE(h.userShaderCurrent());

    ShaderSet(kTint);
    EXPECT_TRUE(h.userShaderCurrent());
    ShaderReset();
}

TEST_F(ShaderFunctionsTest, CommittingFeedsMatricesLightsFogAndAlphaTest) {
    if (IsSkipped()) return;
    Matrix44 view;
    Matrix_BuildLookAt(&view, 1, 2, -10, 1, 2, 0, 0, 1, 0);
    GR_SetMatrix(MATRIX_VIEW, view);
    LightTable_DefineDirection(0, 0, 3, 4, 0x0000FF);
    LightTable_DefinePoint(1, 10, 20, 30, 100, 0x00FF00);
    LightTable_Enable(1, true);
    LightTable_SetAmbient(static_cast<int32_t>(0x40302010));
    LightTable_SetLighting(true);
    RenderStateManager::SetRenderState(RS_FOGENABLE, 1);
    RenderStateManager::SetRenderState(RS_FOGCOLOR, 0x80FF4020);
    RenderStateManager::SetRenderStateFloat(RS_FOGSTART, 10.0f);
    RenderStateManager::SetRenderStateFloat(RS_FOGEND, 30.0f);
    RenderStateManager::SetRenderState(RS_ALPHATESTENABLE, 1);
    RenderStateManager::SetRenderState(RS_ALPHAREF, 128);
    ShaderSet(kBuiltins);
    const CShader* s = S(kBuiltins);

    std::vector<float> five = Uniform<float>(s, "tx_Matrices", 80);
    for (int n = 0; n < 5; ++n) {
        Matrix44 m;
        GR_GetMatrix(n, &m);
        EXPECT_EQ(std::vector<float>(five.begin() + 16 * n, five.begin() + 16 * (n + 1)),
                  std::vector<float>(m.m, m.m + 16))
            << n;
    }
    const std::vector<float> direction = Uniform<float>(s, "tx_Lights_Direction", 8);
    EXPECT_EQ(direction, (std::vector<float>{0, -0.6f, -0.8f, 0, 0, 0, 0, 0})); // light 0 off: w 0
    const std::vector<float> posRange = Uniform<float>(s, "tx_Lights_PosRange", 8);
    EXPECT_EQ(posRange, (std::vector<float>{0, 0, 0, 0, 10, 20, 30, 100})); // light 1 on: its range
    const std::vector<float> colour = Uniform<float>(s, "tx_Lights_Colour", 8);
    EXPECT_EQ(colour, (std::vector<float>{1, 0, 0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(Uniform<float>(s, "tx_AmbientColour", 4),
              (std::vector<float>{16 / 255.0f, 32 / 255.0f, 48 / 255.0f, 64 / 255.0f}));
    EXPECT_EQ(Uniform<int32_t>(s, "tx_LightingEnabled", 1)[0], 1);

    EXPECT_EQ(Uniform<int32_t>(s, "tx_VS_FogEnabled", 1)[0], 1);
    EXPECT_EQ(Uniform<int32_t>(s, "tx_PS_FogEnabled", 1)[0], 1);
    EXPECT_EQ(Uniform<float>(s, "tx_FogStart", 1)[0], 10.0f);
    EXPECT_EQ(Uniform<float>(s, "tx_RcpFogRange", 1)[0], 1.0f / 20.0f);
    const float k = 0.003921569f;
    EXPECT_EQ(Uniform<float>(s, "tx_FogColour", 4),
              (std::vector<float>{0x20 * k, 0x40 * k, 0xFF * k, 0x80 * k}));
    EXPECT_EQ(Uniform<int32_t>(s, "tx_AlphaTestEnabled", 1)[0], 1);
    EXPECT_EQ(Uniform<float>(s, "tx_AlphaRefValue", 1)[0], float(128 / 255.0));

    // Fog that ends before it starts: a range of 1; fog off.
    RenderStateManager::SetRenderState(RS_FOGENABLE, 0);
    RenderStateManager::SetRenderStateFloat(RS_FOGEND, 5.0f);
    ShaderReset();
    ShaderSet(kBuiltins);
    EXPECT_EQ(Uniform<float>(s, "tx_RcpFogRange", 1)[0], 1.0f);
    EXPECT_EQ(Uniform<int32_t>(s, "tx_PS_FogEnabled", 1)[0], 0);
}

TEST_F(ShaderFunctionsTest, AShaderThatDidNotBuildIsReportedWhenCommittedAndStaysCurrent) {
    if (IsSkipped()) return;
    g_EventType = 3;
    std::string report;
    try {
        ShaderSet(kBroken);
    } catch (const BRTXLException& e) {
        EXPECT_EQ(e.message(), "vertex stage: syntax error");
        report = e.longMessage();
    }
    EXPECT_EQ(report.rfind("FATAL ERROR in Vertex Shader compilation\n\nShaderName: sh_broken\n\n\n", 0), 0u)
        << report;
    EXPECT_EQ(g_EventType, 3);
    EXPECT_EQ(GR_Shader_Current(), S(kBroken));
    EXPECT_EQ(GR_Shader_BaseTextureStage(), -1);
    g_EventType = 0;
    // Selected again: nothing to commit, nothing reported.
    EXPECT_EQ(ErrorOf([] { ShaderSet(kBroken); }), "");
}

TEST_F(ShaderFunctionsTest, TextureStagesAndTexelSizes) {
    if (IsSkipped()) return;
    const int32_t page = g_DataFile.textureIds[0];
    const FileView& v = g_DataFile.view;
    const auto entry = reinterpret_cast<intptr_t>(v.Base() + v.U32(g_DataFile.tpag + 4));
    TPageEntry stray{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0};
    const auto strayValue = reinterpret_cast<intptr_t>(&stray);
    auto ptr = [](intptr_t value) {
        RValue r;
        RValue_InitPtr(&r, reinterpret_cast<void*>(value));
        r.flags = 0;
        return r;
    };

    // The page's load, done now: a page still loading counts as one that cannot be used yet.
    ASSERT_TRUE(TexturePage_EnsureLoaded(page, false, true, true));
    const TexturePage* loaded = TexturePage_Get(page);
    ASSERT_NE(loaded, nullptr);
    const struct {
        RValue texture;
        double width, height;
    } sizes[] = {
        {Number(page), 1 / 64.0f, 1 / 32.0f},
        {ptr(entry), 1 / 64.0f, 1 / 32.0f},
        {Number(-1), 1, 1},
        {ptr(strayValue), 1, 1},
        {Number(200), 1, 1},
    };
    for (const auto& c : sizes) {
        EXPECT_EQ(CallNumber("texture_get_texel_width", {c.texture}), c.width);
        EXPECT_EQ(CallNumber("texture_get_texel_height", {c.texture}), c.height);
    }

    // A stage keeps its texture when the value names no usable page; -1 unbinds; a page index and
    // an entry bind the page's texture.
    GRTexture* held = GR_Texture_Create(4, 4, 0, 0, TEXFMT_RGBA8);
    const struct {
        double stage;
        RValue texture;
        GRTexture* bound; // what stage 2 holds afterwards
    } stages[] = {
        {2, ptr(strayValue), held},       {2, Number(-1), nullptr}, {2, Number(page), loaded->texture},
        {2, ptr(entry), loaded->texture}, {8, Number(-1), held},    {-1, Number(-1), held},
    };
    for (const auto& c : stages) {
        GR_SetTexture(2, held);
        Pending();
        Call("texture_set_stage", {Number(c.stage), c.texture});
        EXPECT_EQ(RenderStateManager::GetTexture(2), c.bound) << c.stage;
        EXPECT_EQ(VertexBuilder_Pending() == 0, c.stage >= 0 && c.stage <= 7) << c.stage;
    }
    GR_SetTexture(2, nullptr);
    GR_Texture_Free(held);
    EXPECT_EQ(ErrorOf([&] {
                  Call("texture_set_stage", {Number(0), ShaderRef(0)});
              }),
              "texture_set_stage argument 2 incorrect type (ref) expecting a Number or Pointer");
}

} // namespace
} // namespace draw_test
