// The layer, tile and tilemap built-ins, registered at their fixed numbers.
//
// LEAST(world): the built-ins themselves come with the layer built-ins; until then every row of the
// world's own waits: it reports that it is not available. The four tileset rows belong to the
// drawing (LEAST(draw)) and resource (LEAST(builtins)) built-ins, which hand their functions over
// through the layer hooks; a row whose function has not been handed over waits too.
#include "world/layers/layer_builtins.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "runtime/arguments.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "world/layers/layer_hooks.h"

namespace {

enum RowOwner : int32_t {
    WORLD,    // the layer built-ins of this subsystem
    DRAW,     // the drawing built-ins
    RESOURCE, // the resource built-ins
    SAME_AS_BACKGROUND_SPRITE,
};

// Every row in registration order: name, argument count, owner. The order fixes the built-ins'
// numbers; keep it.
#define LAYER_BUILTIN_ROWS(X)                                                                                \
    X(layer_get_id, 1, WORLD)                                                                                \
    X(layer_get_id_at_depth, 1, WORLD)                                                                       \
    X(layer_get_depth, 1, WORLD)                                                                             \
    X(layer_create, 2, WORLD)                                                                                \
    X(layer_destroy, 1, WORLD)                                                                               \
    X(layer_destroy_instances, 1, WORLD)                                                                     \
    X(layer_add_instance, 2, WORLD)                                                                          \
    X(layer_has_instance, 2, WORLD)                                                                          \
    X(layer_set_visible, 2, WORLD)                                                                           \
    X(layer_get_visible, 1, WORLD)                                                                           \
    X(layer_exists, 1, WORLD)                                                                                \
    X(layer_x, 2, WORLD)                                                                                     \
    X(layer_y, 2, WORLD)                                                                                     \
    X(layer_get_x, 1, WORLD)                                                                                 \
    X(layer_get_y, 1, WORLD)                                                                                 \
    X(layer_hspeed, 2, WORLD)                                                                                \
    X(layer_vspeed, 2, WORLD)                                                                                \
    X(layer_get_hspeed, 1, WORLD)                                                                            \
    X(layer_get_vspeed, 1, WORLD)                                                                            \
    X(layer_get_flexpanel_node, 1, WORLD)                                                                    \
    X(layer_script_begin, 2, WORLD)                                                                          \
    X(layer_script_end, 2, WORLD)                                                                            \
    X(layer_shader, 2, WORLD)                                                                                \
    X(layer_get_script_begin, 1, WORLD)                                                                      \
    X(layer_get_script_end, 1, WORLD)                                                                        \
    X(layer_get_shader, 1, WORLD)                                                                            \
    X(layer_set_target_room, 1, WORLD)                                                                       \
    X(layer_get_target_room, 0, WORLD)                                                                       \
    X(layer_reset_target_room, 0, WORLD)                                                                     \
    X(layer_get_all, 0, WORLD)                                                                               \
    X(layer_get_all_elements, 1, WORLD)                                                                      \
    X(layer_get_name, 1, WORLD)                                                                              \
    X(layer_depth, 2, WORLD)                                                                                 \
    X(layer_get_element_layer, 1, WORLD)                                                                     \
    X(layer_get_element_type, 1, WORLD)                                                                      \
    X(layer_element_move, 2, WORLD)                                                                          \
    X(layer_force_draw_depth, 2, WORLD)                                                                      \
    X(layer_is_draw_depth_forced, 0, WORLD)                                                                  \
    X(layer_get_forced_depth, 0, WORLD)                                                                      \
    X(layer_get_type, 1, WORLD)                                                                              \
    X(layer_background_get_id, 1, WORLD)                                                                     \
    X(layer_background_exists, 2, WORLD)                                                                     \
    X(layer_background_create, 2, WORLD)                                                                     \
    X(layer_background_destroy, 1, WORLD)                                                                    \
    X(layer_background_visible, 2, WORLD)                                                                    \
    X(layer_background_htiled, 2, WORLD)                                                                     \
    X(layer_background_vtiled, 2, WORLD)                                                                     \
    X(layer_background_xscale, 2, WORLD)                                                                     \
    X(layer_background_yscale, 2, WORLD)                                                                     \
    X(layer_background_stretch, 2, WORLD)                                                                    \
    X(layer_background_blend, 2, WORLD)                                                                      \
    X(layer_background_alpha, 2, WORLD)                                                                      \
    X(layer_background_index, 2, WORLD)                                                                      \
    X(layer_background_speed, 2, WORLD)                                                                      \
    X(layer_background_sprite, 2, WORLD)                                                                     \
    X(layer_background_change, 2, SAME_AS_BACKGROUND_SPRITE)                                                 \
    X(layer_background_get_visible, 1, WORLD)                                                                \
    X(layer_background_get_sprite, 1, WORLD)                                                                 \
    X(layer_background_get_htiled, 1, WORLD)                                                                 \
    X(layer_background_get_vtiled, 1, WORLD)                                                                 \
    X(layer_background_get_xscale, 1, WORLD)                                                                 \
    X(layer_background_get_yscale, 1, WORLD)                                                                 \
    X(layer_background_get_stretch, 1, WORLD)                                                                \
    X(layer_background_get_blend, 1, WORLD)                                                                  \
    X(layer_background_get_alpha, 1, WORLD)                                                                  \
    X(layer_background_get_index, 1, WORLD)                                                                  \
    X(layer_background_get_speed, 1, WORLD)                                                                  \
    X(layer_sprite_get_id, 2, WORLD)                                                                         \
    X(layer_sprite_exists, 2, WORLD)                                                                         \
    X(layer_sprite_create, 4, WORLD)                                                                         \
    X(layer_sprite_destroy, 1, WORLD)                                                                        \
    X(layer_sprite_change, 2, WORLD)                                                                         \
    X(layer_sprite_index, 2, WORLD)                                                                          \
    X(layer_sprite_speed, 2, WORLD)                                                                          \
    X(layer_sprite_xscale, 2, WORLD)                                                                         \
    X(layer_sprite_yscale, 2, WORLD)                                                                         \
    X(layer_sprite_angle, 2, WORLD)                                                                          \
    X(layer_sprite_blend, 2, WORLD)                                                                          \
    X(layer_sprite_alpha, 2, WORLD)                                                                          \
    X(layer_sprite_x, 2, WORLD)                                                                              \
    X(layer_sprite_y, 2, WORLD)                                                                              \
    X(layer_sprite_get_sprite, 1, WORLD)                                                                     \
    X(layer_sprite_get_index, 1, WORLD)                                                                      \
    X(layer_sprite_get_speed, 1, WORLD)                                                                      \
    X(layer_sprite_get_xscale, 1, WORLD)                                                                     \
    X(layer_sprite_get_yscale, 1, WORLD)                                                                     \
    X(layer_sprite_get_angle, 1, WORLD)                                                                      \
    X(layer_sprite_get_blend, 1, WORLD)                                                                      \
    X(layer_sprite_get_alpha, 1, WORLD)                                                                      \
    X(layer_sprite_get_x, 1, WORLD)                                                                          \
    X(layer_sprite_get_y, 1, WORLD)                                                                          \
    X(instance_activate_layer, 1, WORLD)                                                                     \
    X(instance_deactivate_layer, 1, WORLD)                                                                   \
    X(layer_tilemap_get_id, 1, WORLD)                                                                        \
    X(layer_tilemap_exists, 2, WORLD)                                                                        \
    X(layer_tilemap_get_colmask, 1, WORLD)                                                                   \
    X(layer_tilemap_set_colmask, 2, WORLD)                                                                   \
    X(layer_tilemap_create, 6, WORLD)                                                                        \
    X(layer_tilemap_destroy, 1, WORLD)                                                                       \
    X(tilemap_tileset, 2, WORLD)                                                                             \
    X(tilemap_x, 2, WORLD)                                                                                   \
    X(tilemap_y, 2, WORLD)                                                                                   \
    X(tilemap_set, 4, WORLD)                                                                                 \
    X(tilemap_set_at_pixel, 4, WORLD)                                                                        \
    X(tileset_get_texture, 1, DRAW)                                                                          \
    X(tileset_get_uvs, 1, DRAW)                                                                              \
    X(tileset_get_name, 1, RESOURCE)                                                                         \
    X(tileset_get_info, 1, RESOURCE)                                                                         \
    X(tilemap_get_tileset, 1, WORLD)                                                                         \
    X(tilemap_get_tile_width, 1, WORLD)                                                                      \
    X(tilemap_get_tile_height, 1, WORLD)                                                                     \
    X(tilemap_get_width, 1, WORLD)                                                                           \
    X(tilemap_get_height, 1, WORLD)                                                                          \
    X(tilemap_set_width, 1, WORLD)                                                                           \
    X(tilemap_set_height, 1, WORLD)                                                                          \
    X(tilemap_get_x, 1, WORLD)                                                                               \
    X(tilemap_get_y, 1, WORLD)                                                                               \
    X(tilemap_get, 3, WORLD)                                                                                 \
    X(tilemap_get_at_pixel, 3, WORLD)                                                                        \
    X(tilemap_get_cell_x_at_pixel, 3, WORLD)                                                                 \
    X(tilemap_get_cell_y_at_pixel, 3, WORLD)                                                                 \
    X(tilemap_clear, 2, WORLD)                                                                               \
    X(draw_tilemap, 3, WORLD)                                                                                \
    X(draw_tile, 5, WORLD)                                                                                   \
    X(tilemap_set_global_mask, 1, WORLD)                                                                     \
    X(tilemap_get_global_mask, 0, WORLD)                                                                     \
    X(tilemap_set_mask, 2, WORLD)                                                                            \
    X(tilemap_get_mask, 1, WORLD)                                                                            \
    X(tilemap_get_frame, 1, WORLD)                                                                           \
    X(tile_set_empty, 1, WORLD)                                                                              \
    X(tile_set_index, 2, WORLD)                                                                              \
    X(tile_set_flip, 2, WORLD)                                                                               \
    X(tile_set_mirror, 2, WORLD)                                                                             \
    X(tile_set_rotate, 2, WORLD)                                                                             \
    X(tile_get_empty, 1, WORLD)                                                                              \
    X(tile_get_index, 1, WORLD)                                                                              \
    X(tile_get_flip, 1, WORLD)                                                                               \
    X(tile_get_mirror, 1, WORLD)                                                                             \
    X(tile_get_rotate, 1, WORLD)                                                                             \
    X(layer_tile_exists, 2, WORLD)                                                                           \
    X(layer_tile_create, 8, WORLD)                                                                           \
    X(layer_tile_destroy, 1, WORLD)                                                                          \
    X(layer_tile_change, 2, WORLD)                                                                           \
    X(layer_tile_xscale, 2, WORLD)                                                                           \
    X(layer_tile_yscale, 2, WORLD)                                                                           \
    X(layer_tile_blend, 2, WORLD)                                                                            \
    X(layer_tile_alpha, 2, WORLD)                                                                            \
    X(layer_tile_x, 2, WORLD)                                                                                \
    X(layer_tile_y, 2, WORLD)                                                                                \
    X(layer_tile_region, 5, WORLD)                                                                           \
    X(layer_tile_visible, 2, WORLD)                                                                          \
    X(layer_tile_get_sprite, 1, WORLD)                                                                       \
    X(layer_tile_get_xscale, 1, WORLD)                                                                       \
    X(layer_tile_get_yscale, 1, WORLD)                                                                       \
    X(layer_tile_get_blend, 1, WORLD)                                                                        \
    X(layer_tile_get_alpha, 1, WORLD)                                                                        \
    X(layer_tile_get_x, 1, WORLD)                                                                            \
    X(layer_tile_get_y, 1, WORLD)                                                                            \
    X(layer_tile_get_region, 1, WORLD)                                                                       \
    X(layer_tile_get_visible, 1, WORLD)                                                                      \
    X(layer_instance_get_instance, 1, WORLD)                                                                 \
    X(layer_sequence_create, 4, WORLD)                                                                       \
    X(layer_sequence_destroy, 1, WORLD)                                                                      \
    X(layer_sequence_exists, 2, WORLD)                                                                       \
    X(layer_sequence_x, 2, WORLD)                                                                            \
    X(layer_sequence_y, 2, WORLD)                                                                            \
    X(layer_sequence_angle, 2, WORLD)                                                                        \
    X(layer_sequence_xscale, 2, WORLD)                                                                       \
    X(layer_sequence_yscale, 2, WORLD)                                                                       \
    X(layer_sequence_alpha, 2, WORLD)                                                                        \
    X(layer_sequence_blend, 2, WORLD)                                                                        \
    X(layer_sequence_headpos, 2, WORLD)                                                                      \
    X(layer_sequence_headdir, 2, WORLD)                                                                      \
    X(layer_sequence_pause, 1, WORLD)                                                                        \
    X(layer_sequence_play, 1, WORLD)                                                                         \
    X(layer_sequence_speedscale, 2, WORLD)                                                                   \
    X(layer_sequence_get_x, 1, WORLD)                                                                        \
    X(layer_sequence_get_y, 1, WORLD)                                                                        \
    X(layer_sequence_get_angle, 1, WORLD)                                                                    \
    X(layer_sequence_get_xscale, 1, WORLD)                                                                   \
    X(layer_sequence_get_yscale, 1, WORLD)                                                                   \
    X(layer_sequence_get_headpos, 1, WORLD)                                                                  \
    X(layer_sequence_get_headdir, 1, WORLD)                                                                  \
    X(layer_sequence_get_sequence, 1, WORLD)                                                                 \
    X(layer_sequence_get_instance, 1, WORLD)                                                                 \
    X(layer_sequence_is_paused, 1, WORLD)                                                                    \
    X(layer_sequence_is_finished, 1, WORLD)                                                                  \
    X(layer_sequence_get_speedscale, 1, WORLD)                                                               \
    X(layer_sequence_get_length, 1, WORLD)                                                                   \
    X(sequence_instance_exists, 1, WORLD)                                                                    \
    X(layer_particle_xscale, 2, WORLD)                                                                       \
    X(layer_particle_yscale, 2, WORLD)                                                                       \
    X(layer_particle_angle, 2, WORLD)                                                                        \
    X(layer_particle_blend, 2, WORLD)                                                                        \
    X(layer_particle_alpha, 2, WORLD)                                                                        \
    X(layer_particle_x, 2, WORLD)                                                                            \
    X(layer_particle_y, 2, WORLD)                                                                            \
    X(layer_particle_get_id, 2, WORLD)                                                                       \
    X(layer_particle_get_instance, 1, WORLD)                                                                 \
    X(layer_particle_get_system, 1, WORLD)                                                                   \
    X(layer_particle_get_xscale, 1, WORLD)                                                                   \
    X(layer_particle_get_yscale, 1, WORLD)                                                                   \
    X(layer_particle_get_angle, 1, WORLD)                                                                    \
    X(layer_particle_get_blend, 1, WORLD)                                                                    \
    X(layer_particle_get_alpha, 1, WORLD)                                                                    \
    X(layer_particle_get_x, 1, WORLD)                                                                        \
    X(layer_particle_get_y, 1, WORLD)                                                                        \
    X(layer_text_get_id, 2, WORLD)                                                                           \
    X(layer_text_exists, 2, WORLD)                                                                           \
    X(layer_text_create, 5, WORLD)                                                                           \
    X(layer_text_destroy, 1, WORLD)                                                                          \
    X(layer_text_x, 2, WORLD)                                                                                \
    X(layer_text_y, 2, WORLD)                                                                                \
    X(layer_text_angle, 2, WORLD)                                                                            \
    X(layer_text_xscale, 2, WORLD)                                                                           \
    X(layer_text_yscale, 2, WORLD)                                                                           \
    X(layer_text_blend, 2, WORLD)                                                                            \
    X(layer_text_alpha, 2, WORLD)                                                                            \
    X(layer_text_font, 2, WORLD)                                                                             \
    X(layer_text_xorigin, 2, WORLD)                                                                          \
    X(layer_text_yorigin, 2, WORLD)                                                                          \
    X(layer_text_origin, 2, WORLD)                                                                           \
    X(layer_text_text, 2, WORLD)                                                                             \
    X(layer_text_halign, 2, WORLD)                                                                           \
    X(layer_text_valign, 2, WORLD)                                                                           \
    X(layer_text_charspacing, 2, WORLD)                                                                      \
    X(layer_text_linespacing, 2, WORLD)                                                                      \
    X(layer_text_paragraphspacing, 2, WORLD)                                                                 \
    X(layer_text_framew, 2, WORLD)                                                                           \
    X(layer_text_frameh, 2, WORLD)                                                                           \
    X(layer_text_wrap, 2, WORLD)                                                                             \
    X(layer_text_wrapmode, 2, WORLD)                                                                         \
    X(layer_text_get_x, 1, WORLD)                                                                            \
    X(layer_text_get_y, 1, WORLD)                                                                            \
    X(layer_text_get_xscale, 1, WORLD)                                                                       \
    X(layer_text_get_yscale, 1, WORLD)                                                                       \
    X(layer_text_get_angle, 1, WORLD)                                                                        \
    X(layer_text_get_blend, 1, WORLD)                                                                        \
    X(layer_text_get_alpha, 1, WORLD)                                                                        \
    X(layer_text_get_font, 1, WORLD)                                                                         \
    X(layer_text_get_xorigin, 1, WORLD)                                                                      \
    X(layer_text_get_yorigin, 1, WORLD)                                                                      \
    X(layer_text_get_origin, 1, WORLD)                                                                       \
    X(layer_text_get_text, 1, WORLD)                                                                         \
    X(layer_text_get_halign, 1, WORLD)                                                                       \
    X(layer_text_get_valign, 1, WORLD)                                                                       \
    X(layer_text_get_charspacing, 1, WORLD)                                                                  \
    X(layer_text_get_linespacing, 1, WORLD)                                                                  \
    X(layer_text_get_paragraphspacing, 1, WORLD)                                                             \
    X(layer_text_get_framew, 1, WORLD)                                                                       \
    X(layer_text_get_frameh, 1, WORLD)                                                                       \
    X(layer_text_get_wrap, 1, WORLD)                                                                         \
    X(layer_text_get_wrapmode, 1, WORLD)

struct Row {
    const char* name;
    int32_t argumentCount;
    RowOwner owner;
};

#define LAYER_BUILTIN_ROW(name, count, owner) {#name, count, owner},
constexpr Row kRows[] = {LAYER_BUILTIN_ROWS(LAYER_BUILTIN_ROW)};
#undef LAYER_BUILTIN_ROW
constexpr size_t kRowCount = sizeof kRows / sizeof kRows[0];
static_assert(kRowCount == 253, "the layer table registers 253 built-ins");

// The waiting function of row I (the running built-in's own name when it is known: a shared row).
template <size_t I>
void Waiting(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    ReportRuntimeError("%s :: not available yet", CurrentBuiltin ? CurrentBuiltin->name : kRows[I].name);
}

template <size_t... I>
constexpr std::array<BuiltinFunction, sizeof...(I)> WaitingFunctions(std::index_sequence<I...>) {
    return {&Waiting<I>...};
}
constexpr std::array<BuiltinFunction, kRowCount> kWaiting =
    WaitingFunctions(std::make_index_sequence<kRowCount>());

BuiltinFunction HandedOver(const char* name) {
    const LayerHooks& h = g_LayerHooks;
    const std::pair<const char*, BuiltinFunction> rows[] = {{"tileset_get_texture", h.tilesetGetTexture},
                                                            {"tileset_get_uvs", h.tilesetGetUvs},
                                                            {"tileset_get_name", h.tilesetGetName},
                                                            {"tileset_get_info", h.tilesetGetInfo}};
    for (const auto& [rowName, function] : rows) {
        if (strcmp(rowName, name) == 0) return function;
    }
    return nullptr;
}

} // namespace

void Layer_RegisterBuiltins() {
    BuiltinFunction previous = nullptr;
    for (size_t i = 0; i < kRowCount; ++i) {
        const Row& row = kRows[i];
        BuiltinFunction function = kWaiting[i];
        if (row.owner == SAME_AS_BACKGROUND_SPRITE) {
            function = previous; // layer_background_change follows layer_background_sprite
        } else if (row.owner == DRAW || row.owner == RESOURCE) {
            if (BuiltinFunction given = HandedOver(row.name)) function = given;
        }
        Function_Add(row.name, function, row.argumentCount, true);
        previous = function;
    }
}
