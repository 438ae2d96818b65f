// The layer, tile and tilemap built-ins, registered at their fixed numbers.
//
// The element built-ins of backgrounds, sprites, texts and single tiles are the rows of their
// families' tables, found by name (layer_element_family.h); those of particle systems and
// sequences are their own functions. The four tileset rows belong to the drawing (LEAST(draw))
// and resource (LEAST(builtins)) built-ins, which hand their functions over through the layer
// hooks; a row whose function has not been handed over waits: it reports that it is not
// available.
#include "world/layers/layer_builtins.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "runtime/arguments.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "world/layers/layer_builtin_functions.h"
#include "world/layers/layer_hooks.h"

namespace {

// Where a row's function comes from.
enum RowSource : int32_t {
    ROW_OWN,              // the function in the row
    ROW_FROM_DRAW,        // handed over by the drawing built-ins
    ROW_FROM_BUILTINS,    // handed over by the resource built-ins
    ROW_SAME_AS_PREVIOUS, // the previous row's function
    ROW_FAMILY,           // a member of an element family, found by name
};
#define FROM_DRAW nullptr, ROW_FROM_DRAW
#define FROM_BUILTINS nullptr, ROW_FROM_BUILTINS
#define SAME_AS_PREVIOUS nullptr, ROW_SAME_AS_PREVIOUS
#define FAMILY nullptr, ROW_FAMILY

// Every row in registration order: name, argument count, function. The order fixes the built-ins'
// numbers; keep it.
#define LAYER_BUILTIN_ROWS(X)                                                                                \
    X(layer_get_id, 1, F_LayerGetId)                                                                         \
    X(layer_get_id_at_depth, 1, F_LayerGetIdAtDepth)                                                         \
    X(layer_get_depth, 1, F_LayerGetDepth)                                                                   \
    X(layer_create, 2, F_LayerCreate)                                                                        \
    X(layer_destroy, 1, F_LayerDestroy)                                                                      \
    X(layer_destroy_instances, 1, F_LayerDestroyInstances)                                                   \
    X(layer_add_instance, 2, F_LayerAddInstance)                                                             \
    X(layer_has_instance, 2, F_LayerHasInstance)                                                             \
    X(layer_set_visible, 2, F_LayerSetVisible)                                                               \
    X(layer_get_visible, 1, F_LayerGetVisible)                                                               \
    X(layer_exists, 1, F_LayerExists)                                                                        \
    X(layer_x, 2, F_LayerX)                                                                                  \
    X(layer_y, 2, F_LayerY)                                                                                  \
    X(layer_get_x, 1, F_LayerGetX)                                                                           \
    X(layer_get_y, 1, F_LayerGetY)                                                                           \
    X(layer_hspeed, 2, F_LayerHSpeed)                                                                        \
    X(layer_vspeed, 2, F_LayerVSpeed)                                                                        \
    X(layer_get_hspeed, 1, F_LayerGetHSpeed)                                                                 \
    X(layer_get_vspeed, 1, F_LayerGetVSpeed)                                                                 \
    X(layer_get_flexpanel_node, 1, F_LayerGetFlexpanelNode)                                                  \
    X(layer_script_begin, 2, F_LayerScriptBegin)                                                             \
    X(layer_script_end, 2, F_LayerScriptEnd)                                                                 \
    X(layer_shader, 2, F_LayerShader)                                                                        \
    X(layer_get_script_begin, 1, F_LayerGetScriptBegin)                                                      \
    X(layer_get_script_end, 1, F_LayerGetScriptEnd)                                                          \
    X(layer_get_shader, 1, F_LayerGetShader)                                                                 \
    X(layer_set_target_room, 1, F_LayerSetTargetRoom)                                                        \
    X(layer_get_target_room, 0, F_LayerGetTargetRoom)                                                        \
    X(layer_reset_target_room, 0, F_LayerResetTargetRoom)                                                    \
    X(layer_get_all, 0, F_LayerGetAll)                                                                       \
    X(layer_get_all_elements, 1, F_LayerGetAllElements)                                                      \
    X(layer_get_name, 1, F_LayerGetName)                                                                     \
    X(layer_depth, 2, F_LayerDepth)                                                                          \
    X(layer_get_element_layer, 1, F_LayerGetElementLayer)                                                    \
    X(layer_get_element_type, 1, F_LayerGetElementType)                                                      \
    X(layer_element_move, 2, F_LayerElementMove)                                                             \
    X(layer_force_draw_depth, 2, F_LayerForceDrawDepth)                                                      \
    X(layer_is_draw_depth_forced, 0, F_LayerIsDrawDepthForced)                                               \
    X(layer_get_forced_depth, 0, F_LayerGetForcedDepth)                                                      \
    X(layer_get_type, 1, F_LayerGetType)                                                                     \
    X(layer_background_get_id, 1, FAMILY)                                                                    \
    X(layer_background_exists, 2, FAMILY)                                                                    \
    X(layer_background_create, 2, FAMILY)                                                                    \
    X(layer_background_destroy, 1, FAMILY)                                                                   \
    X(layer_background_visible, 2, FAMILY)                                                                   \
    X(layer_background_htiled, 2, FAMILY)                                                                    \
    X(layer_background_vtiled, 2, FAMILY)                                                                    \
    X(layer_background_xscale, 2, FAMILY)                                                                    \
    X(layer_background_yscale, 2, FAMILY)                                                                    \
    X(layer_background_stretch, 2, FAMILY)                                                                   \
    X(layer_background_blend, 2, FAMILY)                                                                     \
    X(layer_background_alpha, 2, FAMILY)                                                                     \
    X(layer_background_index, 2, FAMILY)                                                                     \
    X(layer_background_speed, 2, FAMILY)                                                                     \
    X(layer_background_sprite, 2, FAMILY)                                                                    \
    X(layer_background_change, 2, SAME_AS_PREVIOUS)                                                          \
    X(layer_background_get_visible, 1, FAMILY)                                                               \
    X(layer_background_get_sprite, 1, FAMILY)                                                                \
    X(layer_background_get_htiled, 1, FAMILY)                                                                \
    X(layer_background_get_vtiled, 1, FAMILY)                                                                \
    X(layer_background_get_xscale, 1, FAMILY)                                                                \
    X(layer_background_get_yscale, 1, FAMILY)                                                                \
    X(layer_background_get_stretch, 1, FAMILY)                                                               \
    X(layer_background_get_blend, 1, FAMILY)                                                                 \
    X(layer_background_get_alpha, 1, FAMILY)                                                                 \
    X(layer_background_get_index, 1, FAMILY)                                                                 \
    X(layer_background_get_speed, 1, FAMILY)                                                                 \
    X(layer_sprite_get_id, 2, FAMILY)                                                                        \
    X(layer_sprite_exists, 2, FAMILY)                                                                        \
    X(layer_sprite_create, 4, FAMILY)                                                                        \
    X(layer_sprite_destroy, 1, FAMILY)                                                                       \
    X(layer_sprite_change, 2, FAMILY)                                                                        \
    X(layer_sprite_index, 2, FAMILY)                                                                         \
    X(layer_sprite_speed, 2, FAMILY)                                                                         \
    X(layer_sprite_xscale, 2, FAMILY)                                                                        \
    X(layer_sprite_yscale, 2, FAMILY)                                                                        \
    X(layer_sprite_angle, 2, FAMILY)                                                                         \
    X(layer_sprite_blend, 2, FAMILY)                                                                         \
    X(layer_sprite_alpha, 2, FAMILY)                                                                         \
    X(layer_sprite_x, 2, FAMILY)                                                                             \
    X(layer_sprite_y, 2, FAMILY)                                                                             \
    X(layer_sprite_get_sprite, 1, FAMILY)                                                                    \
    X(layer_sprite_get_index, 1, FAMILY)                                                                     \
    X(layer_sprite_get_speed, 1, FAMILY)                                                                     \
    X(layer_sprite_get_xscale, 1, FAMILY)                                                                    \
    X(layer_sprite_get_yscale, 1, FAMILY)                                                                    \
    X(layer_sprite_get_angle, 1, FAMILY)                                                                     \
    X(layer_sprite_get_blend, 1, FAMILY)                                                                     \
    X(layer_sprite_get_alpha, 1, FAMILY)                                                                     \
    X(layer_sprite_get_x, 1, FAMILY)                                                                         \
    X(layer_sprite_get_y, 1, FAMILY)                                                                         \
    X(instance_activate_layer, 1, F_InstanceActivateLayer)                                                   \
    X(instance_deactivate_layer, 1, F_InstanceDeactivateLayer)                                               \
    X(layer_tilemap_get_id, 1, F_LayerTilemapGetId)                                                          \
    X(layer_tilemap_exists, 2, F_LayerTilemapExists)                                                         \
    X(layer_tilemap_get_colmask, 1, F_LayerTilemapGetColmask)                                                \
    X(layer_tilemap_set_colmask, 2, F_LayerTilemapSetColmask)                                                \
    X(layer_tilemap_create, 6, F_LayerTilemapCreate)                                                         \
    X(layer_tilemap_destroy, 1, F_LayerTilemapDestroy)                                                       \
    X(tilemap_tileset, 2, F_TilemapTileset)                                                                  \
    X(tilemap_x, 2, F_TilemapX)                                                                              \
    X(tilemap_y, 2, F_TilemapY)                                                                              \
    X(tilemap_set, 4, F_TilemapSet)                                                                          \
    X(tilemap_set_at_pixel, 4, F_TilemapSetAtPixel)                                                          \
    X(tileset_get_texture, 1, FROM_DRAW)                                                                     \
    X(tileset_get_uvs, 1, FROM_DRAW)                                                                         \
    X(tileset_get_name, 1, FROM_BUILTINS)                                                                    \
    X(tileset_get_info, 1, FROM_BUILTINS)                                                                    \
    X(tilemap_get_tileset, 1, F_TilemapGetTileset)                                                           \
    X(tilemap_get_tile_width, 1, F_TilemapGetTileWidth)                                                      \
    X(tilemap_get_tile_height, 1, F_TilemapGetTileHeight)                                                    \
    X(tilemap_get_width, 1, F_TilemapGetWidth)                                                               \
    X(tilemap_get_height, 1, F_TilemapGetHeight)                                                             \
    X(tilemap_set_width, 1, F_TilemapSetWidth)                                                               \
    X(tilemap_set_height, 1, F_TilemapSetHeight)                                                             \
    X(tilemap_get_x, 1, F_TilemapGetX)                                                                       \
    X(tilemap_get_y, 1, F_TilemapGetY)                                                                       \
    X(tilemap_get, 3, F_TilemapGet)                                                                          \
    X(tilemap_get_at_pixel, 3, F_TilemapGetAtPixel)                                                          \
    X(tilemap_get_cell_x_at_pixel, 3, F_TilemapGetCellXAtPixel)                                              \
    X(tilemap_get_cell_y_at_pixel, 3, F_TilemapGetCellYAtPixel)                                              \
    X(tilemap_clear, 2, F_TilemapClear)                                                                      \
    X(draw_tilemap, 3, F_DrawTilemap)                                                                        \
    X(draw_tile, 5, F_DrawTile)                                                                              \
    X(tilemap_set_global_mask, 1, F_TilemapSetGlobalMask)                                                    \
    X(tilemap_get_global_mask, 0, F_TilemapGetGlobalMask)                                                    \
    X(tilemap_set_mask, 2, F_TilemapSetMask)                                                                 \
    X(tilemap_get_mask, 1, F_TilemapGetMask)                                                                 \
    X(tilemap_get_frame, 1, F_TilemapGetFrame)                                                               \
    X(tile_set_empty, 1, F_TileSetEmpty)                                                                     \
    X(tile_set_index, 2, F_TileSetIndex)                                                                     \
    X(tile_set_flip, 2, F_TileSetFlip)                                                                       \
    X(tile_set_mirror, 2, F_TileSetMirror)                                                                   \
    X(tile_set_rotate, 2, F_TileSetRotate)                                                                   \
    X(tile_get_empty, 1, F_TileGetEmpty)                                                                     \
    X(tile_get_index, 1, F_TileGetIndex)                                                                     \
    X(tile_get_flip, 1, F_TileGetFlip)                                                                       \
    X(tile_get_mirror, 1, F_TileGetMirror)                                                                   \
    X(tile_get_rotate, 1, F_TileGetRotate)                                                                   \
    X(layer_tile_exists, 2, FAMILY)                                                                          \
    X(layer_tile_create, 8, FAMILY)                                                                          \
    X(layer_tile_destroy, 1, FAMILY)                                                                         \
    X(layer_tile_change, 2, FAMILY)                                                                          \
    X(layer_tile_xscale, 2, FAMILY)                                                                          \
    X(layer_tile_yscale, 2, FAMILY)                                                                          \
    X(layer_tile_blend, 2, FAMILY)                                                                           \
    X(layer_tile_alpha, 2, FAMILY)                                                                           \
    X(layer_tile_x, 2, FAMILY)                                                                               \
    X(layer_tile_y, 2, FAMILY)                                                                               \
    X(layer_tile_region, 5, FAMILY)                                                                          \
    X(layer_tile_visible, 2, FAMILY)                                                                         \
    X(layer_tile_get_sprite, 1, FAMILY)                                                                      \
    X(layer_tile_get_xscale, 1, FAMILY)                                                                      \
    X(layer_tile_get_yscale, 1, FAMILY)                                                                      \
    X(layer_tile_get_blend, 1, FAMILY)                                                                       \
    X(layer_tile_get_alpha, 1, FAMILY)                                                                       \
    X(layer_tile_get_x, 1, FAMILY)                                                                           \
    X(layer_tile_get_y, 1, FAMILY)                                                                           \
    X(layer_tile_get_region, 1, FAMILY)                                                                      \
    X(layer_tile_get_visible, 1, FAMILY)                                                                     \
    X(layer_instance_get_instance, 1, F_LayerInstanceGetInstance)                                            \
    X(layer_sequence_create, 4, F_LayerSequenceCreate)                                                       \
    X(layer_sequence_destroy, 1, F_LayerSequenceDestroy)                                                     \
    X(layer_sequence_exists, 2, F_LayerSequenceExists)                                                       \
    X(layer_sequence_x, 2, F_LayerSequenceX)                                                                 \
    X(layer_sequence_y, 2, F_LayerSequenceY)                                                                 \
    X(layer_sequence_angle, 2, F_LayerSequenceAngle)                                                         \
    X(layer_sequence_xscale, 2, F_LayerSequenceXScale)                                                       \
    X(layer_sequence_yscale, 2, F_LayerSequenceYScale)                                                       \
    X(layer_sequence_alpha, 2, F_LayerSequenceAlpha)                                                         \
    X(layer_sequence_blend, 2, F_LayerSequenceBlend)                                                         \
    X(layer_sequence_headpos, 2, F_LayerSequenceHeadpos)                                                     \
    X(layer_sequence_headdir, 2, F_LayerSequenceHeaddir)                                                     \
    X(layer_sequence_pause, 1, F_LayerSequencePause)                                                         \
    X(layer_sequence_play, 1, F_LayerSequencePlay)                                                           \
    X(layer_sequence_speedscale, 2, F_LayerSequenceSpeedscale)                                               \
    X(layer_sequence_get_x, 1, F_LayerSequenceGetX)                                                          \
    X(layer_sequence_get_y, 1, F_LayerSequenceGetY)                                                          \
    X(layer_sequence_get_angle, 1, F_LayerSequenceGetAngle)                                                  \
    X(layer_sequence_get_xscale, 1, F_LayerSequenceGetXScale)                                                \
    X(layer_sequence_get_yscale, 1, F_LayerSequenceGetYScale)                                                \
    X(layer_sequence_get_headpos, 1, F_LayerSequenceGetHeadpos)                                              \
    X(layer_sequence_get_headdir, 1, F_LayerSequenceGetHeaddir)                                              \
    X(layer_sequence_get_sequence, 1, F_LayerSequenceGetSequence)                                            \
    X(layer_sequence_get_instance, 1, F_LayerSequenceGetInstance)                                            \
    X(layer_sequence_is_paused, 1, F_LayerSequenceIsPaused)                                                  \
    X(layer_sequence_is_finished, 1, F_LayerSequenceIsFinished)                                              \
    X(layer_sequence_get_speedscale, 1, F_LayerSequenceGetSpeedscale)                                        \
    X(layer_sequence_get_length, 1, F_LayerSequenceGetLength)                                                \
    X(sequence_instance_exists, 1, F_SequenceInstanceExists)                                                 \
    X(layer_particle_xscale, 2, F_LayerParticleXScale)                                                       \
    X(layer_particle_yscale, 2, F_LayerParticleYScale)                                                       \
    X(layer_particle_angle, 2, F_LayerParticleAngle)                                                         \
    X(layer_particle_blend, 2, F_LayerParticleBlend)                                                         \
    X(layer_particle_alpha, 2, F_LayerParticleAlpha)                                                         \
    X(layer_particle_x, 2, F_LayerParticleX)                                                                 \
    X(layer_particle_y, 2, F_LayerParticleY)                                                                 \
    X(layer_particle_get_id, 2, F_LayerParticleGetId)                                                        \
    X(layer_particle_get_instance, 1, F_LayerParticleGetInstance)                                            \
    X(layer_particle_get_system, 1, F_LayerParticleGetSystem)                                                \
    X(layer_particle_get_xscale, 1, F_LayerParticleGetXScale)                                                \
    X(layer_particle_get_yscale, 1, F_LayerParticleGetYScale)                                                \
    X(layer_particle_get_angle, 1, F_LayerParticleGetAngle)                                                  \
    X(layer_particle_get_blend, 1, F_LayerParticleGetBlend)                                                  \
    X(layer_particle_get_alpha, 1, F_LayerParticleGetAlpha)                                                  \
    X(layer_particle_get_x, 1, F_LayerParticleGetX)                                                          \
    X(layer_particle_get_y, 1, F_LayerParticleGetY)                                                          \
    X(layer_text_get_id, 2, FAMILY)                                                                          \
    X(layer_text_exists, 2, FAMILY)                                                                          \
    X(layer_text_create, 5, FAMILY)                                                                          \
    X(layer_text_destroy, 1, FAMILY)                                                                         \
    X(layer_text_x, 2, FAMILY)                                                                               \
    X(layer_text_y, 2, FAMILY)                                                                               \
    X(layer_text_angle, 2, FAMILY)                                                                           \
    X(layer_text_xscale, 2, FAMILY)                                                                          \
    X(layer_text_yscale, 2, FAMILY)                                                                          \
    X(layer_text_blend, 2, FAMILY)                                                                           \
    X(layer_text_alpha, 2, FAMILY)                                                                           \
    X(layer_text_font, 2, FAMILY)                                                                            \
    X(layer_text_xorigin, 2, FAMILY)                                                                         \
    X(layer_text_yorigin, 2, FAMILY)                                                                         \
    X(layer_text_origin, 2, FAMILY)                                                                          \
    X(layer_text_text, 2, FAMILY)                                                                            \
    X(layer_text_halign, 2, FAMILY)                                                                          \
    X(layer_text_valign, 2, FAMILY)                                                                          \
    X(layer_text_charspacing, 2, FAMILY)                                                                     \
    X(layer_text_linespacing, 2, FAMILY)                                                                     \
    X(layer_text_paragraphspacing, 2, FAMILY)                                                                \
    X(layer_text_framew, 2, FAMILY)                                                                          \
    X(layer_text_frameh, 2, FAMILY)                                                                          \
    X(layer_text_wrap, 2, FAMILY)                                                                            \
    X(layer_text_wrapmode, 2, FAMILY)                                                                        \
    X(layer_text_get_x, 1, FAMILY)                                                                           \
    X(layer_text_get_y, 1, FAMILY)                                                                           \
    X(layer_text_get_xscale, 1, FAMILY)                                                                      \
    X(layer_text_get_yscale, 1, FAMILY)                                                                      \
    X(layer_text_get_angle, 1, FAMILY)                                                                       \
    X(layer_text_get_blend, 1, FAMILY)                                                                       \
    X(layer_text_get_alpha, 1, FAMILY)                                                                       \
    X(layer_text_get_font, 1, FAMILY)                                                                        \
    X(layer_text_get_xorigin, 1, FAMILY)                                                                     \
    X(layer_text_get_yorigin, 1, FAMILY)                                                                     \
    X(layer_text_get_origin, 1, FAMILY)                                                                      \
    X(layer_text_get_text, 1, FAMILY)                                                                        \
    X(layer_text_get_halign, 1, FAMILY)                                                                      \
    X(layer_text_get_valign, 1, FAMILY)                                                                      \
    X(layer_text_get_charspacing, 1, FAMILY)                                                                 \
    X(layer_text_get_linespacing, 1, FAMILY)                                                                 \
    X(layer_text_get_paragraphspacing, 1, FAMILY)                                                            \
    X(layer_text_get_framew, 1, FAMILY)                                                                      \
    X(layer_text_get_frameh, 1, FAMILY)                                                                      \
    X(layer_text_get_wrap, 1, FAMILY)                                                                        \
    X(layer_text_get_wrapmode, 1, FAMILY)

struct Row {
    const char* name;
    int32_t argumentCount;
    BuiltinFunction function;
    RowSource source = ROW_OWN;
};

#define LAYER_BUILTIN_ROW(name, count, function) {#name, count, function},
constexpr Row kRows[] = {LAYER_BUILTIN_ROWS(LAYER_BUILTIN_ROW)};
#undef LAYER_BUILTIN_ROW
#undef FROM_DRAW
#undef FROM_BUILTINS
#undef SAME_AS_PREVIOUS
#undef FAMILY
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

// The member of the element family that serves the row; a row no family serves, or serves with
// another count, is a mistake in one of the two tables.
BuiltinFunction FamilyMember(const Row& row) {
    using Find = bool (*)(const char*, BuiltinFunction*, int32_t*);
    const Find families[] = {LayerBackground_FindBuiltin, LayerSprite_FindBuiltin, LayerText_FindBuiltin,
                             LayerTile_FindBuiltin};
    for (Find find : families) {
        BuiltinFunction function = nullptr;
        int32_t count = -1;
        if (!find(row.name, &function, &count)) continue;
        if (count != row.argumentCount) break;
        return function;
    }
    fprintf(stderr, "Layer_RegisterBuiltins: no element family row of %s with %d arguments\n", row.name,
            row.argumentCount);
    abort();
}

} // namespace

void Layer_RegisterBuiltins() {
    BuiltinFunction previous = nullptr;
    for (size_t i = 0; i < kRowCount; ++i) {
        const Row& row = kRows[i];
        BuiltinFunction function = row.source == ROW_OWN ? row.function : kWaiting[i];
        if (row.source == ROW_SAME_AS_PREVIOUS) {
            function = previous; // layer_background_change follows layer_background_sprite
        } else if (row.source == ROW_FAMILY) {
            function = FamilyMember(row);
        } else if (row.source == ROW_FROM_DRAW || row.source == ROW_FROM_BUILTINS) {
            if (BuiltinFunction given = HandedOver(row.name)) function = given;
        }
        Function_Add(row.name, function, row.argumentCount, true);
        previous = function;
    }
}
