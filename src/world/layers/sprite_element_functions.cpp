// The sprite element built-ins (layer_sprite_*): one row each on the family steps of
// layer_element_family.h. Their own rules: creation, and the frame of a sprite that takes its
// frames from a sequence's sprite-frames track (the head position follows the frame).
#include "gfx/frame_wrap.h"
#include "world/layers/layer_builtin_functions.h"
#include "world/layers/layer_element_family.h"
#include "world/layers/layer_pools.h"

using namespace layer_family;

namespace {

enum SpriteOwn : uint8_t { OWN_FRAME };

struct SpriteFamily {
    using Element = LayerSpriteElement;
    using Record = LayerSpriteElement;
    using E = LayerSpriteElement;
    static Record* RecordOf(Element* e) { return e; }

#define COUNTED(name, argc, preset, second, field, op)                                                       \
    { #name, argc, preset, second, field, op, 0, LAYER_FAMILY_COUNT_TEXT(name) }
    static constexpr Row<Record> kRows[] = {
        COUNTED(layer_sprite_create, 4, -1, kNone, {}, OP_CREATE),
        COUNTED(layer_sprite_destroy, 1, -1, kNone, {}, OP_DESTROY),
        COUNTED(layer_sprite_exists, 2, 0, kNone, {}, OP_EXISTS),
        COUNTED(layer_sprite_get_id, 2, -1, kNone, {}, OP_GET_ID_BY_NAME),
        COUNTED(layer_sprite_change, 2, -1, kNone, &E::sprite_index, SET_INT),
        {"layer_sprite_index", 2, 0, kNone, {}, OWN, OWN_FRAME, LAYER_FAMILY_COUNT_TEXT(layer_sprite_index)},
        COUNTED(layer_sprite_speed, 2, -1, kNone, &E::image_speed, SET_FLOAT),
        COUNTED(layer_sprite_xscale, 2, -1, kNone, &E::image_xscale, SET_FLOAT),
        COUNTED(layer_sprite_yscale, 2, -1, kNone, &E::image_yscale, SET_FLOAT),
        COUNTED(layer_sprite_angle, 2, -1, kNone, &E::image_angle, SET_FLOAT),
        COUNTED(layer_sprite_blend, 2, -1, kNone, &E::image_blend, SET_COLOUR),
        COUNTED(layer_sprite_alpha, 2, -1, kNone, &E::image_alpha, SET_FLOAT),
        {"layer_sprite_x", 2, 0, kNone, &E::x, SET_X, 0, nullptr},
        {"layer_sprite_y", 2, 0, kNone, &E::y, SET_Y, 0, nullptr},
        COUNTED(layer_sprite_get_sprite, 1, -1, kNone, &E::sprite_index, GET_INT),
        COUNTED(layer_sprite_get_index, 1, -1, kNone, &E::image_index, GET_REAL),
        COUNTED(layer_sprite_get_speed, 1, -1, 0, &E::image_speed, GET_REAL),
        COUNTED(layer_sprite_get_xscale, 1, -1, 1, &E::image_xscale, GET_REAL),
        COUNTED(layer_sprite_get_yscale, 1, -1, 1, &E::image_yscale, GET_REAL),
        COUNTED(layer_sprite_get_angle, 1, -1, 0, &E::image_angle, GET_REAL),
        COUNTED(layer_sprite_get_blend, 1, -1, 0, &E::image_blend, GET_UNSIGNED),
        COUNTED(layer_sprite_get_alpha, 1, -1, 0, &E::image_alpha, GET_REAL),
        COUNTED(layer_sprite_get_x, 1, -1, 0, &E::x, GET_REAL),
        COUNTED(layer_sprite_get_y, 1, -1, 0, &E::y, GET_REAL),
    };
#undef COUNTED

    // (layer, x, y, sprite): the sprite is not checked.
    static void Create(RValue& result, CRoom* room, RValue* args) {
        RoomLayer* layer = layer_builtin::FindLayer(room, args, 0);
        if (!layer) {
            ReportRuntimeError("%s",
                               "layer_sprite_create() - could not find specified layer in current room\n");
            return;
        }
        const int32_t sprite = Arg_GetInt32(args, 3);
        const float x = Arg_GetFloat(args, 1);
        const float y = Arg_GetFloat(args, 2);
        auto* e = ElementPool::Take<LayerSpriteElement>();
        e->sprite_index = sprite;
        e->x = x;
        e->y = y;
        layer_builtin::SetReal(result, AddCreated(room, layer, e));
    }

    // layer_sprite_index: a sprite playing a sprite-frames track wraps the frame into its keyframes
    // and puts the head that far into the keyframe; any other sprite takes the frame as it is.
    static void Own(const Row<Record>&, RValue&, Element* e, RValue* args) {
        float frame = Arg_GetFloat(args, 1);
        const LayerHooks& hooks = g_LayerHooks;
        const int32_t keys = hooks.spriteFramesKeyCount && hooks.spriteFramesKey
                                 ? hooks.spriteFramesKeyCount(e->sprite_index)
                                 : 0;
        if (keys > 0) {
            frame = WrapFrame(frame, static_cast<float>(keys));
            int32_t k = static_cast<int32_t>(frame);
            if (k >= keys) k = keys - 1; // a wrap that rounds up to the count
            float key = 0, length = 0;
            hooks.spriteFramesKey(e->sprite_index, k, &key, &length);
            e->headPosition = key + (frame - static_cast<float>(k)) * length;
        }
        e->image_index = frame;
    }
};

} // namespace

bool LayerSprite_FindBuiltin(const char* name, BuiltinFunction* function, int32_t* argumentCount) {
    return FindMember<SpriteFamily>(name, function, argumentCount);
}
