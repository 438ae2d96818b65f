// The graphics built-ins' names: their place among all built-ins, the interleaved families, shared
// spellings, the duplicate report and the placeholder of the rows still to come.
#include <string>

#include "draw/graphics_functions.h"
#include "runner/functions/function_groups.h"
#include "runtime/calls_fixture.h"

namespace {

class GraphicsFunctionsTest : public CallsTest {
protected:
    void SetUp() override {
        CallsTest::SetUp();
        Function_Free();
        InitTXLFunctions();
    }
    static int32_t Id(const char* name) { return Function_Find(name); }
    static BuiltinFunction Handler(const char* name) { return Function_Record(Id(name))->function; }
};

TEST_F(GraphicsFunctionsTest, NamesTakeTheirPlacesInRegistrationOrder) {
    const int32_t first = Id("display_get_width");
    ASSERT_GE(first, 0);
    // Family boundaries and the drawing flags registered inside other families.
    const struct {
        const char* name;
        int32_t offset;
        int32_t argumentCount;
    } rows[] = {
        {"display_mouse_set", 7, 2},
        {"draw_enable_drawevent", 8, 1},
        {"display_set_windows_alternate_sync", 9, 1},
        {"display_get_sleep_margin", 14, 0},
        {"window_set_visible", 15, 1},
        {"window_views_mouse_set", 66, 2},
        {"screen_save", 67, 1},
        {"draw_getpixel", 69, 2},
        {"merge_colour", 94, 3},
        {"draw_clear", 95, 1},
        {"draw_clear_ext", 99, -1},
        {"draw_healthbar", 111, 11},
        {"draw_vertex_texture_colour", 141, 6},
        {"sprite_get_uvs", 142, 2},
        {"texturegroup_delete", 162, 1},
        {"draw_get_font", 163, 0},
        {"draw_text_ext_transformed_colour", 184, 13},
        {"draw_self", 185, 0},
        {"draw_sprite_general", 193, 16},
        {"draw_sprite_tiled_ext", 195, 8},
        {"shader_enable_corner_id", 196, 1},
        {"surface_create", 197, -1},
        {"surface_copy_part", 231, 8},
        {"skeleton_animation_set", 232, 1},
        {"draw_skeleton_collision", 261, 9},
        {"draw_enable_skeleton_blendmodes", 262, 1},
        {"draw_get_enable_skeleton_blend_override", 265, 0},
        {"skeleton_animation_list", 266, 2},
        {"skeleton_find_slot", 287, 3},
        {"draw_enable_swf_aa", 288, 1},
        {"draw_get_svg_aa_level", 293, 0},
        {"vector_sprite_cache_limit", 294, 1},
        {"vector_sprite_cache_get_oldest_entry_age", 302, 0},
        {"ref_create", 303, -1},
        {"dbg_text", 315, 1},
        {"is_keyboard_used_debug_overlay", 331, -1},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Id(row.name) - first, row.offset) << row.name;
        EXPECT_EQ(Function_Record(Id(row.name))->argumentCount, row.argumentCount) << row.name;
    }
    // After the Math group, before the Resource group.
    EXPECT_LT(Id("instanceof"), first);
    EXPECT_GT(Id("script_execute"), first + 331);
    // The vertex formats end the Buffers group, after the time sources.
    EXPECT_GT(Id("vertex_format_begin"), Id("time_source_create"));
    EXPECT_EQ(Id("vertex_format_get_info") - Id("vertex_format_begin"), 12);
}

TEST_F(GraphicsFunctionsTest, BothSpellingsOfANameShareOneHandler) {
    const int32_t first = Id("display_get_width");
    int pairs = 0;
    for (int32_t id = first; id < first + 332; ++id) {
        const std::string name = Function_Record(id)->name;
        for (const auto& [british, american] :
             {std::pair<std::string, std::string>{"colour", "color"}, {"minimise", "minimize"}}) {
            const size_t at = name.find(british);
            if (at == std::string::npos) continue;
            const std::string other = std::string(name).replace(at, british.size(), american);
            ASSERT_GE(Id(other.c_str()), 0) << other;
            EXPECT_EQ(Handler(other.c_str()), Function_Record(id)->function) << name;
            ++pairs;
        }
    }
    EXPECT_EQ(pairs, 34);
    EXPECT_EQ(Handler("skeleton_animation_get"), Handler("skeleton_animation_get_ext"));
    EXPECT_EQ(Handler("vertex_format_add_colour"), Handler("vertex_format_add_color"));
    EXPECT_EQ(Handler("vertex_format_add_textcoord"), Handler("vertex_format_add_texcoord"));
}

TEST_F(GraphicsFunctionsTest, RegisteringTheListTwiceReportsTheFirstName) {
    EXPECT_EQ(ErrorOf(GraphicsFunctions_Register),
              "Function_Add being called twice for the same function name display_get_width");
}

TEST_F(GraphicsFunctionsTest, ARowNotBuiltYetRaisesAnErrorNamingItsBuiltin) {
    for (const char* name : {"draw_sprite", "window_minimize", "dbg_color"}) {
        if (Handler(name) != F_GraphicsNotBuilt) continue;
        EXPECT_EQ(ErrorOf([name] {
                      ScopedRValue result;
                      Builtin_CallByIndex(nullptr, nullptr, result, 0, Id(name), nullptr);
                  }),
                  std::string(name) + "() is not available in this runner");
    }
}

} // namespace
