// The single-tile element built-ins (layer_tile_*, not layer_tilemap_*): one row each on the family
// steps of layer_element_family.h. Sixteen of them quote their name in their count text. Their own
// rules: creation (a missing layer is a warning here) and the region, set and read as four values.
#include "world/layers/layer_builtin_functions.h"
#include "world/layers/layer_element_family.h"
#include "world/layers/layer_pools.h"

using namespace layer_family;

namespace {

enum TileOwn : uint8_t { OWN_SET_REGION, OWN_GET_REGION };

struct TileFamily {
    using Element = LayerTileElement;
    using Record = LayerTileElement;
    using T = LayerTileElement;
    static Record* RecordOf(Element* e) { return e; }

#define COUNTED(name, argc, preset, second, field, op)                                                       \
    { #name, argc, preset, second, field, op, 0, LAYER_FAMILY_COUNT_TEXT(name) }
#define QUOTED(name, argc, preset, second, field, op)                                                        \
    { #name, argc, preset, second, field, op, 0, LAYER_FAMILY_QUOTED_COUNT_TEXT(name) }
    static constexpr Row<Record> kRows[] = {
        {"layer_tile_exists",
         2,
         0,
         kNone,
         {},
         OP_EXISTS_ONE_OR_TWO,
         0,
         "layer_tile_exists() - takes one or two parameters"},
        COUNTED(layer_tile_create, 8, -1, kNone, {}, OP_CREATE),
        COUNTED(layer_tile_destroy, 1, -1, kNone, {}, OP_DESTROY),
        QUOTED(layer_tile_change, 2, -1, kNone, &T::sprite_index, SET_INT),
        QUOTED(layer_tile_xscale, 2, -1, kNone, &T::image_xscale, SET_FLOAT),
        QUOTED(layer_tile_yscale, 2, -1, kNone, &T::image_yscale, SET_FLOAT),
        QUOTED(layer_tile_blend, 2, -1, kNone, &T::image_blend, SET_COLOUR),
        QUOTED(layer_tile_alpha, 2, -1, kNone, &T::image_alpha, SET_FLOAT),
        QUOTED(layer_tile_x, 2, -1, kNone, &T::x, SET_FLOAT),
        QUOTED(layer_tile_y, 2, -1, kNone, &T::y, SET_FLOAT),
        {"layer_tile_region",
         5,
         -1,
         kNone,
         {},
         OWN,
         OWN_SET_REGION,
         LAYER_FAMILY_COUNT_TEXT(layer_tile_region)},
        QUOTED(layer_tile_visible, 2, -1, kNone, &T::visible, SET_NONZERO),
        QUOTED(layer_tile_get_sprite, 1, -1, kNone, &T::sprite_index, GET_INT),
        QUOTED(layer_tile_get_xscale, 1, -1, 1, &T::image_xscale, GET_REAL),
        QUOTED(layer_tile_get_yscale, 1, -1, 1, &T::image_yscale, GET_REAL),
        QUOTED(layer_tile_get_blend, 1, -1, 0, &T::image_blend, GET_UNSIGNED),
        QUOTED(layer_tile_get_alpha, 1, -1, 0, &T::image_alpha, GET_REAL),
        QUOTED(layer_tile_get_x, 1, -1, 0, &T::x, GET_REAL),
        QUOTED(layer_tile_get_y, 1, -1, 0, &T::y, GET_REAL),
        {"layer_tile_get_region",
         1,
         -1,
         kNone,
         {},
         OWN,
         OWN_GET_REGION,
         LAYER_FAMILY_COUNT_TEXT(layer_tile_get_region)},
        QUOTED(layer_tile_get_visible, 1, -1, 0, &T::visible, GET_BOOL),
    };
#undef COUNTED
#undef QUOTED

    // (layer, x, y, sprite, left, top, width, height): sprite and region unchecked, visible at once.
    static void Create(RValue& result, CRoom* room, RValue* args) {
        RoomLayer* layer = layer_builtin::FindLayer(room, args, 0);
        if (!layer) {
            ReportWarning("%s", "layer_tile_create() - could not find specified layer in current room\n");
            return;
        }
        const int32_t sprite = Arg_GetInt32(args, 3);
        const float x = Arg_GetFloat(args, 1);
        const float y = Arg_GetFloat(args, 2);
        const int32_t left = Arg_GetInt32(args, 4);
        const int32_t top = Arg_GetInt32(args, 5);
        const int32_t width = Arg_GetInt32(args, 6);
        const int32_t height = Arg_GetInt32(args, 7);
        auto* e = ElementPool::Take<LayerTileElement>();
        e->sprite_index = sprite;
        e->x = x;
        e->y = y;
        e->xo = left;
        e->yo = top;
        e->width = width;
        e->height = height;
        e->visible = true;
        layer_builtin::SetReal(result, AddCreated(room, layer, e));
    }

    static void Own(const Row<Record>& row, RValue& result, Element* e, RValue* args) {
        if (row.own == OWN_GET_REGION) {
            RValue* items = layer_builtin::SetArray(result, 4);
            const int32_t region[4] = {e->xo, e->yo, e->width, e->height};
            for (int i = 0; i < 4; ++i) RValue_InitReal(&items[i], region[i]);
            return;
        }
        const int32_t left = Arg_GetInt32(args, 1);
        const int32_t top = Arg_GetInt32(args, 2);
        const int32_t width = Arg_GetInt32(args, 3);
        const int32_t height = Arg_GetInt32(args, 4);
        e->xo = left;
        e->yo = top;
        e->width = width;
        e->height = height;
    }
};

} // namespace

bool LayerTile_FindBuiltin(const char* name, BuiltinFunction* function, int32_t* argumentCount) {
    return FindMember<TileFamily>(name, function, argumentCount);
}
