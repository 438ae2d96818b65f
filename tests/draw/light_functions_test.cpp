// The light built-ins: what draw_light_get reads back after each kind of definition, the index
// checks and their texts, the ambient colour and the lighting switch, and the arrays a committed
// shader takes from the table.
#include <cmath>
#include <cstring>
#include <vector>

#include "draw/light_functions.h"
#include "draw/light_table.h"
#include "gfx/render_state.h"
#include "runtime/array.h"
#include "runtime/calls_fixture.h"

namespace {

class LightFunctionsTest : public CallsTest {
protected:
    void SetUp() override {
        CallsTest::SetUp();
        LightFunctions_Register();
        LightTable_Reset();
        RenderStateManager::ResetForTest();
    }
    void TearDown() override {
        RValue_Release(&last);
        LightTable_Reset();
        RenderStateManager::ResetForTest();
        CallsTest::TearDown();
    }

    RValue& Call(const char* name, std::vector<double> arguments = {}) {
        std::vector<RValue> values;
        for (double a : arguments) values.push_back(Number(a));
        std::vector<RValue*> pointers;
        for (RValue& v : values) pointers.push_back(&v);
        RValue_Release(&last);
        RValue_InitUndefined(&last);
        Builtin_CallByIndex(nullptr, nullptr, last, static_cast<int32_t>(pointers.size()),
                            Function_Find(name), pointers.data());
        return last;
    }
    // draw_light_get's array as numbers.
    std::vector<double> Get(int light) {
        const RValue& r = Call("draw_light_get", {double(light)});
        std::vector<double> out;
        if (r.kind != VALUE_ARRAY) return out;
        for (int32_t i = 0; i < r.pArray->length; ++i) out.push_back(r.pArray->items[i].val);
        return out;
    }
    static bool SameTable(const LightTable& a, const LightTable& b) { return memcmp(&a, &b, sizeof a) == 0; }

    ScopedRValue last;
};

constexpr double kWhite = 0xFFFFFF;

TEST_F(LightFunctionsTest, DefinitionsReadBack) {
    Call("draw_light_define_direction", {0, 0, 0, 2, kWhite});
    EXPECT_EQ(Get(0), (std::vector<double>{0, 0, 0, 0, 1, 1, 4294967295.0}));

    Call("draw_light_define_point", {3, 10, 20, 30, 100, 0x0000FF});
    Call("draw_light_enable", {3, 1});
    EXPECT_EQ(Get(3), (std::vector<double>{1, 1, 10, 20, 30, 100, 4278190335.0}));

    // A direction is kept as given, made unit length; the table holds its negation.
    Call("draw_light_define_direction", {5, 3, 0, -4, 0x123456});
    EXPECT_EQ(Get(5), (std::vector<double>{0, 0, 0.6f, 0, -0.8f, 1, 0xFF123456}));
    EXPECT_EQ(g_LightTable.direction[5][0], -0.6f);
    EXPECT_EQ(g_LightTable.direction[5][2], 0.8f);

    // A point light redefined as directional loses its position and range.
    Call("draw_light_define_direction", {3, 1, 0, 0, kWhite});
    EXPECT_EQ(Get(3), (std::vector<double>{1, 0, 1, 0, 0, 1, 4294967295.0}));
    for (float p : g_LightTable.position[3]) EXPECT_EQ(p, 0.0f);
    Call("draw_light_enable", {3, 0});
    EXPECT_EQ(Get(3)[0], 0);
}

TEST_F(LightFunctionsTest, AZeroDirectionStaysZero) {
    Call("draw_light_define_direction", {1, 0, 0, 0, kWhite});
    Call("draw_light_enable", {1, 1});
    const std::vector<double> light = Get(1);
    EXPECT_EQ(light, (std::vector<double>{1, 0, 0, 0, 0, 1, 4294967295.0}));
    EXPECT_FALSE(std::signbit(light[2]));
    float direction[32], posRange[32], colour[32];
    LightTable_ShaderArrays(direction, posRange, colour);
    for (int k = 0; k < 32; ++k) EXPECT_FALSE(std::isnan(direction[k])) << k;
    EXPECT_EQ(direction[7], 1.0f); // light 1 on: its w
}

TEST_F(LightFunctionsTest, IndicesOutsideTheEightAreRefused) {
    Call("draw_light_define_point", {2, 1, 2, 3, 4, kWhite});
    const LightTable before = g_LightTable;
    const char* const kText = "Light index out of range - must be between 0 and 7 (inclusive)";
    const struct {
        const char* name;
        std::vector<double> arguments;
        const char* error;
    } cases[] = {
        {"draw_light_enable", {8, 1}, kText},
        {"draw_light_enable", {-1, 1}, kText},
        {"draw_light_define_direction", {8, 1, 0, 0, kWhite}, kText},
        {"draw_light_define_point", {-5, 1, 2, 3, 4, kWhite}, kText},
        {"draw_light_get", {8}, "draw_light_get() - light index out of range"},
        {"draw_light_get", {}, "draw_light_get() - wrong number of arguments - should take light index"},
        {"draw_light_get", {1, 2}, "draw_light_get() - wrong number of arguments - should take light index"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf([&] { Call(c.name, c.arguments); }), c.error) << c.name;
        EXPECT_TRUE(SameTable(g_LightTable, before)) << c.name;
    }
}

TEST_F(LightFunctionsTest, AmbientColourAndLightingSwitch) {
    EXPECT_EQ(Call("draw_light_get_ambient").val, 4278190080.0);
    Call("draw_light_define_ambient", {0x808080});
    EXPECT_EQ(Call("draw_light_get_ambient").val, 8421504.0);

    EXPECT_EQ(Call("draw_get_lighting").val, 0);
    Call("draw_set_lighting", {1});
    EXPECT_EQ(Call("draw_get_lighting").val, 1);
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_LIGHTING), 1u);
    Call("draw_set_lighting", {0.2}); // at or below 0.5: off
    EXPECT_EQ(Call("draw_get_lighting").val, 0);
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_LIGHTING), 0u);
}

TEST_F(LightFunctionsTest, ShaderArraysFoldTheEnabledValueIntoTheFourthComponents) {
    Call("draw_light_define_direction", {0, 0, 0, -1, 0x00FF00});
    Call("draw_light_define_point", {1, 5, 6, 7, 50, 0xFF0000});
    Call("draw_light_enable", {0, 1});
    float direction[32], posRange[32], colour[32];
    LightTable_ShaderArrays(direction, posRange, colour);
    EXPECT_EQ(std::vector<float>(direction, direction + 8), (std::vector<float>{0, 0, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(std::vector<float>(posRange, posRange + 8), (std::vector<float>{0, 0, 0, 0, 5, 6, 7, 0}));
    EXPECT_EQ(std::vector<float>(colour, colour + 8), (std::vector<float>{0, 1, 0, 1, 0, 0, 1, 1}));
}

} // namespace
