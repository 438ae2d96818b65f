// The GPU-state and matrix built-ins through the registry: blend modes and equations as they read
// back, fog, the colour write mask, the sampler families and their stage rules, state maps round
// trips, the argument texts; script matrices, their builders and texts, the matrix stack.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "draw/gpu_functions.h"
#include "draw/matrix_functions.h"
#include "gfx/matrix_set.h"
#include "gfx/render_state.h"
#include "gfx/vertex_builder.h"
#include "io/ds_map.h"
#include "runtime/array.h"
#include "runtime/array_values.h"
#include "runtime/calls_fixture.h"

namespace {

class GpuFunctionsTest : public CallsTest {
protected:
    void SetUp() override {
        CallsTest::SetUp();
        GPU_RegisterFunctions();
        RenderStateManager::ResetForTest();
        MatrixStack_Clear();
    }
    void TearDown() override {
        for (RValue& v : held_) RValue_Release(&v);
        held_.clear();
        RValue_Release(&last);
        RenderStateManager::ResetForTest();
        Ds_DestroyAll();
        g_SpriteCullOff = false;
        SetCurrentDrawDepth(0.0f);
        CallsTest::TearDown();
    }

    // An argument list of numbers, or of values made by the helpers below.
    RValue& CallValues(const char* name, std::vector<RValue> values) {
        std::vector<RValue*> pointers;
        for (RValue& v : values) pointers.push_back(&v);
        RValue_Release(&last);
        RValue_InitUndefined(&last);
        Builtin_CallByIndex(nullptr, nullptr, last, static_cast<int32_t>(values.size()), Function_Find(name),
                            pointers.data());
        return last;
    }
    RValue& Call(const char* name, std::vector<double> numbers = {}) {
        std::vector<RValue> values;
        for (double n : numbers) values.push_back(Number(n));
        return CallValues(name, values);
    }
    double Real(const char* name, std::vector<double> numbers = {}) { return Call(name, numbers).val; }
    std::string Error(const char* name, std::vector<RValue> values) {
        return ErrorOf([&] { CallValues(name, values); });
    }
    // An array value kept alive until the test ends.
    RValue Array(std::vector<double> numbers) {
        RValue v;
        RValue_InitUndefined(&v);
        CreateRealArrayFrom(&v, numbers.data(), static_cast<int32_t>(numbers.size()));
        held_.push_back(v);
        return v;
    }
    static std::vector<double> Numbers(const RValue& v) {
        std::vector<double> out;
        if ((v.kind & KIND_MASK) != VALUE_ARRAY) return out;
        for (int32_t i = 0; i < v.pArray->length; ++i) out.push_back(v.pArray->items[i].val);
        return out;
    }
    static std::vector<double> Rounded(std::vector<double> values) {
        for (double& v : values) v = std::round(v * 1e5) / 1e5 + 0.0;
        return values;
    }

    ScopedRValue last;
    std::vector<RValue> held_;
};

// ---- Render states ----------------------------------------------------------------------------------

TEST_F(GpuFunctionsTest, BlendModesReadBackByTheirFactorsOnly) {
    const struct {
        double mode, readBack;
        uint32_t source, destination, equation;
    } cases[] = {
        {0, 0, BLEND_SRCALPHA, BLEND_INVSRCALPHA, 0},
        {1, 1, BLEND_SRCALPHA, BLEND_ONE, 0},
        {2, 2, BLEND_SRCALPHA, BLEND_INVSRCCOLOR, 0},
        {3, 3, BLEND_ZERO, BLEND_INVSRCCOLOR, 0},
        {4, -1, BLEND_ONE, BLEND_ONE, 3},
        {5, 1, BLEND_SRCALPHA, BLEND_ONE, 2},
        {9, 0, BLEND_SRCALPHA, BLEND_INVSRCALPHA, 0},
    };
    for (const auto& c : cases) {
        RenderStateManager::SetRenderState(RS_SEPALPHAENABLE, 1);
        EXPECT_EQ(Real("gpu_set_blendmode", {c.mode}), -1);
        EXPECT_EQ(Real("gpu_get_blendmode"), c.readBack) << c.mode;
        EXPECT_EQ(Numbers(Call("gpu_get_blendmode_ext_sepalpha")),
                  (std::vector<double>{double(c.source), double(c.destination), double(c.source),
                                       double(c.destination)}));
        EXPECT_EQ(RenderStateManager::GetRenderState(RS_BLENDOP), c.equation);
        EXPECT_EQ(RenderStateManager::GetRenderState(RS_BLENDOPALPHA), c.equation);
        EXPECT_EQ(RenderStateManager::GetRenderState(RS_SEPALPHAENABLE), 0u);
    }
    // Unequal alpha factors match no mode.
    Call("gpu_set_blendmode_ext_sepalpha", {BLEND_SRCALPHA, BLEND_ONE, BLEND_ONE, BLEND_ONE});
    EXPECT_EQ(Real("gpu_get_blendmode"), -1);
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_SEPALPHAENABLE), 1u);
    CallValues("gpu_set_blendmode_ext", {Array({BLEND_ZERO, BLEND_INVSRCCOLOR, 99})});
    EXPECT_EQ(Real("gpu_get_blendmode"), 3);
    EXPECT_EQ(Numbers(Call("gpu_get_blendmode_ext")), (std::vector<double>{BLEND_ZERO, BLEND_INVSRCCOLOR}));
}

TEST_F(GpuFunctionsTest, BlendEquationsConvertBothWays) {
    const struct {
        double script;
        uint32_t stored;
        double readBack;
    } cases[] = {{1, 0, 1}, {2, 4, 2}, {3, 1, 3}, {4, 3, 4}, {5, 2, 5}, {7, 0, 1}, {0, 0, 1}};
    for (const auto& c : cases) {
        Call("gpu_set_blendequation", {c.script});
        EXPECT_EQ(RenderStateManager::GetRenderState(RS_BLENDOP), c.stored) << c.script;
        EXPECT_EQ(RenderStateManager::GetRenderState(RS_BLENDOPALPHA), c.stored) << c.script;
        EXPECT_EQ(Real("gpu_get_blendequation"), c.readBack) << c.script;
    }
    Call("gpu_set_blendequation_sepalpha", {2, 5});
    EXPECT_EQ(Numbers(Call("gpu_get_blendequation_sepalpha")), (std::vector<double>{2, 5}));
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_SEPALPHAENABLE), 1u);
    // An unexpected stored value reads as add.
    RenderStateManager::SetRenderState(RS_BLENDOP, 17);
    EXPECT_EQ(Real("gpu_get_blendequation"), 1);
}

TEST_F(GpuFunctionsTest, FogKeepsItsColourAndDistancesWhenTurnedOff) {
    Call("gpu_set_fog", {1, 0x0000FF, 10, 20});
    EXPECT_EQ(Numbers(Call("gpu_get_fog")), (std::vector<double>{1, 4278190335.0, 10, 20}));
    Call("gpu_set_fog", {0, 0x00FF00, 0, 100});
    EXPECT_EQ(Numbers(Call("gpu_get_fog")), (std::vector<double>{0, 4278190335.0, 10, 20}));
    CallValues("gpu_set_fog", {Array({1, 0xFF0000, 5, 6})});
    EXPECT_EQ(Numbers(Call("gpu_get_fog")), (std::vector<double>{1, 4294901760.0, 5, 6}));
    EXPECT_EQ(Error("gpu_set_fog", {Array({1, 2, 3})}), "gpu_set_fog() - invalid array (must be 4 values)");
    EXPECT_EQ(Error("gpu_set_fog", {Number(1), Number(2)}),
              "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))");
}

TEST_F(GpuFunctionsTest, ColourWriteMaskFromFourValuesOrAnArray) {
    CallValues("gpu_set_colourwriteenable", {Array({1, 0, 1, 0})});
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_COLORWRITEENABLE), 5u);
    Call("gpu_set_colorwriteenable", {0, 2, 0, -1});
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_COLORWRITEENABLE), 10u);
    EXPECT_EQ(Numbers(Call("gpu_get_colourwriteenable")), (std::vector<double>{0, 1, 0, 1}));
    EXPECT_EQ(Error("gpu_set_colourwriteenable", {Array({1, 1, 1})}),
              "gpu_set_colourwriteenable() - invalid array (must be 4 values)");
    EXPECT_EQ(Error("gpu_set_colourwriteenable", {Number(1), Number(1)}),
              "gpu_set_colourwriteenable() - should be passed four parameters");
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_COLORWRITEENABLE), 10u);
}

TEST_F(GpuFunctionsTest, SingleStatesCheckTheirCountsAndRanges) {
    Call("gpu_set_stencil_func", {3});
    const struct {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    } cases[] = {
        {"gpu_set_stencil_func",
         {Number(0)},
         "Invalid argument cmp_func - should be one of the cmpfunc_* constants"},
        {"gpu_set_stencil_func",
         {Number(9)},
         "Invalid argument cmp_func - should be one of the cmpfunc_* constants"},
        {"gpu_set_stencil_pass",
         {Number(0)},
         "Invalid argument stencil_op - should be one of the stencilop_* constants"},
        {"gpu_set_zfunc", {}, "gpu_set_zfunc() - should be passed a single parameter"},
        {"gpu_get_alphatestref", {Number(1)}, "gpu_get_alphatestref() - shouldn't take any arguments"},
        {"gpu_get_colorwriteenable",
         {Number(1)},
         "gpu_get_colorwriteenable_r() - shouldn't take any arguments"},
        {"gpu_set_depth",
         {},
         "gpu_set_depth() - wrong number of parameters (takes a single numeric parameter)"},
        {"gpu_get_blendmode", {Number(1)}, "gpu_get_blendmode() - shouldn't take any arguments"},
        {"gpu_set_state", {}, "gpu_set_state() - wrong number of arguments - should take ds_map"},
        {"gpu_set_state", {Number(12345)}, "gpu_set_state() - ds_map index is invalid"},
        {"gpu_get_tex_mip_bias_ext",
         {},
         "gpu_get_texmipbias_ext() - incorrect number of parameters, should take stage index"},
        {"gpu_set_texfilter_ext",
         {Number(1)},
         "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)"},
    };
    for (const auto& c : cases) EXPECT_EQ(Error(c.name, c.args), c.message) << c.name;
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_STENCILFUNC), 3u);

    // Flags read back as 1 or 0; blend enable keeps the integer given.
    Call("gpu_set_blendenable", {7});
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_BLENDENABLE), 7u);
    EXPECT_EQ(Real("gpu_get_blendenable"), 1);
    Call("gpu_set_zwriteenable", {0.7});
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_ZWRITEENABLE), 1u);
    Call("gpu_set_stencil_read_mask", {0x7F});
    EXPECT_EQ(Real("gpu_get_stencil_read_mask"), 0x7F);

    // The depth is not clamped here; sprite culling is kept as its opposite.
    Call("gpu_set_depth", {20000});
    EXPECT_EQ(Real("gpu_get_depth"), 20000);
    Call("gpu_set_sprite_cull", {0});
    EXPECT_TRUE(g_SpriteCullOff);
    EXPECT_EQ(Real("gpu_get_sprite_cull"), 0);
}

TEST_F(GpuFunctionsTest, SamplerFamiliesSetEveryStageAndReadStageZero) {
    Call("gpu_set_tex_filter", {1});
    Call("gpu_set_texrepeat", {0});
    for (int stage = 0; stage < 8; ++stage) {
        EXPECT_EQ(RenderStateManager::GetSamplerState(stage, SS_MAGFILTER), 1u);
        EXPECT_EQ(RenderStateManager::GetSamplerState(stage, SS_MINFILTER), 1u);
        EXPECT_EQ(RenderStateManager::GetSamplerState(stage, SS_ADDRESSU), 1u);
        EXPECT_EQ(RenderStateManager::GetSamplerState(stage, SS_ADDRESSV), 1u);
    }
    EXPECT_EQ(Real("gpu_get_texfilter"), 1);
    EXPECT_EQ(Real("gpu_get_tex_repeat"), 0);
    Call("gpu_set_tex_repeat_ext", {3, 1});
    EXPECT_EQ(Real("gpu_get_texrepeat_ext", {3}), 1);
    Call("gpu_set_tex_mip_bias_ext", {2, -0.5});
    EXPECT_EQ(Real("gpu_get_tex_mip_bias_ext", {2}), -0.5);
    EXPECT_EQ(Real("gpu_get_tex_mip_bias_ext", {1}), 0);

    // Stages outside 0..7 are ignored silently; getters keep their preset.
    Call("gpu_set_tex_max_aniso_ext", {8, 4});
    EXPECT_EQ(Real("gpu_get_tex_filter_ext", {8}), 0);
    EXPECT_EQ(Real("gpu_get_tex_max_aniso_ext", {8}), -1);
    EXPECT_EQ(Real("gpu_get_tex_min_mip_ext", {-1}), -1);

    // Anisotropy outside 1..16 sets nothing and only writes a console line, tested before the stage.
    Call("gpu_set_tex_max_aniso", {6});
    Console().clear();
    EXPECT_EQ(Error("gpu_set_tex_max_aniso", {Number(0)}), "<no error>");
    EXPECT_EQ(Error("gpu_set_tex_max_aniso_ext", {Number(99), Number(17)}), "<no error>");
    EXPECT_EQ(Count(Console(), "gpu_set_tex_max_aniso() - value must be between 1 and 16\n"), 2);
    EXPECT_EQ(Real("gpu_get_tex_max_aniso"), 6);
}

TEST_F(GpuFunctionsTest, AStateMapRestoresEveryKeyedState) {
    // Non-default values in every keyed render state and every sampler state.
    std::vector<uint32_t> renderValues(RenderStateManager::kRenderStates);
    for (int n = 0; n < RenderStateManager::kRenderStates; ++n) {
        if (!RenderState_Key(n)) continue;
        if (RenderState_IsFloat(n))
            RenderStateManager::SetRenderStateFloat(n, 1.5f + n);
        else
            RenderStateManager::SetRenderState(n, 2 + n);
        renderValues[n] = RenderStateManager::GetRenderState(n);
    }
    for (int stage = 0; stage < 8; ++stage) {
        for (int n = 0; n < RenderStateManager::kSamplerStates; ++n) {
            float f = 0.25f * (stage + n);
            uint32_t bits;
            memcpy(&bits, &f, 4);
            RenderStateManager::SetSamplerState(
                stage, n, SamplerState_IsFloat(n) ? bits : uint32_t(3 + stage * 10 + n));
        }
    }
    std::vector<uint32_t> samplerValues;
    for (int stage = 0; stage < 8; ++stage)
        for (int n = 0; n < RenderStateManager::kSamplerStates; ++n)
            samplerValues.push_back(RenderStateManager::GetSamplerState(stage, n));

    const int32_t map = static_cast<int32_t>(Real("gpu_get_state"));
    EXPECT_EQ(DsMap_Size(map), 26 + 80);
    RenderStateManager::ResetForTest();
    Call("gpu_set_state", {double(map)});
    for (int n = 0; n < RenderStateManager::kRenderStates; ++n)
        if (RenderState_Key(n)) EXPECT_EQ(RenderStateManager::GetRenderState(n), renderValues[n]) << n;
    size_t i = 0;
    for (int stage = 0; stage < 8; ++stage)
        for (int n = 0; n < RenderStateManager::kSamplerStates; ++n)
            EXPECT_EQ(RenderStateManager::GetSamplerState(stage, n), samplerValues[i++]) << stage << " " << n;

    // Keys whose stage is negative, not a number or above 7 change nothing.
    RenderStateManager::ResetForTest();
    const uint32_t before = RenderStateManager::GetSamplerState(0, SS_MAGFILTER);
    const int32_t bad = CreateDsMap(0);
    for (const char* key : {"magfilter-1", "magfilterx", "magfilter8", "magfilter", "unknown"})
        DsMap_AddRealValue(bad, key, 7);
    Call("gpu_set_state", {double(bad)});
    for (int stage = 0; stage < 8; ++stage)
        EXPECT_EQ(RenderStateManager::GetSamplerState(stage, SS_MAGFILTER), before) << stage;
}

// ---- Matrices ---------------------------------------------------------------------------------------

TEST_F(GpuFunctionsTest, MatrixBuildRotatesThenScalesAlongTheRoomAxes) {
    EXPECT_EQ(Rounded(Numbers(Call("matrix_build", {0, 0, 0, 0, 0, 90, 1, 1, 1}))),
              (std::vector<double>{0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(Rounded(Numbers(Call("matrix_build", {5, 6, 7, 0, 0, 90, 2, 1, 1}))),
              (std::vector<double>{0, -1, 0, 0, 2, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}));
    // A result array is overwritten and nothing is returned.
    RValue out = Array(std::vector<double>(16, 9));
    EXPECT_EQ(CallValues("matrix_build_identity", {}).kind & KIND_MASK, uint32_t(VALUE_ARRAY));
    std::vector<RValue> args;
    for (double n : {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) args.push_back(Number(n));
    args.push_back(out);
    EXPECT_EQ(CallValues("matrix_build", args).kind & KIND_MASK, uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Numbers(out), (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    // Ortho with a zero width is the identity, without an error.
    EXPECT_EQ(Numbers(Call("matrix_build_projection_ortho", {0, 100, 0, 1})),
              (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
}

TEST_F(GpuFunctionsTest, MatrixTextsAndRefusals) {
    RValue identity = Array({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    RValue short3 = Array({1, 2, 3});
    const struct {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    } cases[] = {
        {"matrix_build", {Number(1)}, "matrix_build::Illegal argument count expected 9 or 10 got 1"},
        {"matrix_build_projection_ortho",
         {Number(1), Number(1), Number(1), Number(2), short3},
         "matrix_build_projection_ortho::Illegal result matrix, expecting an array with 16 elements"},
        {"matrix_build_projection_perspective",
         {Number(0), Number(1), Number(1), Number(2)},
         "matrix_build_projection_perspective() - can't have width or height of zero"},
        {"matrix_build_projection_perspective_fov",
         {Number(60), Number(0), Number(1), Number(2)},
         "matrix_build_projection_perspective_fov() - can't have fov or aspect of zero"},
        {"matrix_get", {Number(3)}, "Illegal matrix type"},
        {"matrix_set", {Number(3), identity}, "Illegal matrix type"},
        {"matrix_set", {Number(0), Number(1)}, "Illegal argument type, expecting matrix"},
        {"matrix_set", {Number(2), short3}, "Illegal matrix"},
        {"matrix_multiply", {identity}, "Illegal argument count expected 2 or 3 got 1"},
        {"matrix_multiply", {identity, Number(1)}, "Illegal argument type expected array"},
        {"matrix_multiply", {identity, short3}, "Illegal matrix expected array with 16 elements"},
        {"matrix_inverse", {}, "matrix_inverse: Illegal argument count expected 1 got 0"},
        {"matrix_inverse", {short3}, "matrix_inverse: Illegal matrix expected array with 16 elements"},
        {"matrix_transform_vertex", {Number(1), Number(1), Number(2), Number(3)}, "Illegal argument type"},
        {"matrix_stack_push", {Number(1)}, "matrix_stack_push() - argument must be matrix"},
        {"matrix_stack_push", {short3}, "matrix_stack_push() - matrix not valid"},
        {"matrix_stack_set", {}, "matrix_stack_set() - expects matrix"},
        {"matrix_stack_set", {short3}, "matrix_stack_set() - Illegal matrix"},
    };
    for (const auto& c : cases) EXPECT_EQ(Error(c.name, c.args), c.message) << c.name;
    // A singular matrix has no inverse.
    EXPECT_EQ(CallValues("matrix_inverse", {Array(std::vector<double>(16, 1))}).kind & KIND_MASK,
              uint32_t(VALUE_UNDEFINED));
}

TEST_F(GpuFunctionsTest, MultiplyInverseAndTransform) {
    RValue move = Array({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1});
    RValue scale = Array({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
    // a x b applies a first: moved, then scaled.
    RValue product;
    RValue_InitUndefined(&product);
    RValue_Assign(&product, &CallValues("matrix_multiply", {move, scale}));
    held_.push_back(product);
    EXPECT_EQ(Numbers(CallValues("matrix_transform_vertex", {product, Number(1), Number(2), Number(3)})),
              (std::vector<double>{22, 44, 66}));
    RValue inverse;
    RValue_InitUndefined(&inverse);
    RValue_Assign(&inverse, &CallValues("matrix_inverse", {product}));
    held_.push_back(inverse);
    EXPECT_EQ(Numbers(CallValues("matrix_transform_vertex", {inverse, Number(22), Number(44), Number(66)})),
              (std::vector<double>{1, 2, 3}));
    // w undefined counts as 1; a result array of 4 receives the values.
    RValue four = Array({0, 0, 0, 0});
    EXPECT_EQ(
        CallValues("matrix_transform_vertex", {move, Number(1), Number(2), Number(3), Undefined(), four})
                .kind &
            KIND_MASK,
        uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Numbers(four), (std::vector<double>{11, 22, 33, 1}));
    EXPECT_EQ(
        Numbers(CallValues("matrix_transform_vertex", {move, Number(1), Number(2), Number(3), Number(0)})),
        (std::vector<double>{1, 2, 3, 0}));
    EXPECT_EQ(
        Error("matrix_transform_vertex", {move, Number(1), Number(2), Number(3), Number(1), Array({0, 0})}),
        "matrix_transform_vertex::Illegal result matrix, expecting an array with 4 elements");
    // A shorter array is never read past its end: the missing elements count as 0.
    EXPECT_EQ(Numbers(CallValues("matrix_transform_vertex",
                                 {Array({2, 0, 0, 0, 0, 3}), Number(1), Number(1), Number(1)})),
              (std::vector<double>{2, 3, 0}));
}

TEST_F(GpuFunctionsTest, TheStackComposesAndResetsBelowTheBottom) {
    EXPECT_EQ(Real("matrix_stack_is_empty"), 1);
    RValue move = Array({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1});
    RValue scale = Array({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
    CallValues("matrix_stack_push", {move});
    CallValues("matrix_stack_push", {scale});
    // The pushed matrix applies first: scaled, then moved.
    EXPECT_EQ(Numbers(CallValues("matrix_transform_vertex",
                                 {Call("matrix_stack_top"), Number(1), Number(1), Number(0)})),
              (std::vector<double>{12, 2, 0}));
    Call("matrix_stack_pop");
    Call("matrix_stack_pop");
    Call("matrix_stack_pop");
    EXPECT_EQ(Real("matrix_stack_is_empty"), 1);
    EXPECT_EQ(Numbers(Call("matrix_stack_top")),
              (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));

    for (int i = 0; i < 50; ++i) ASSERT_EQ(Error("matrix_stack_push", {}), "<no error>") << i;
    EXPECT_EQ(Error("matrix_stack_push", {}), "matrix_stack_push() - stack is full");
    EXPECT_EQ(MatrixStack_TopIndex(), 50);
    Call("matrix_stack_clear");
    EXPECT_EQ(Real("matrix_stack_is_empty"), 1);
}

} // namespace
