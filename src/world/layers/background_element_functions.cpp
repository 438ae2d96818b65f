// The background element built-ins (layer_background_*): one row each on the family steps of
// layer_element_family.h, acting on the element's LayerBackground record (an element without one
// counts as not found). Their own rules: creation, and a frame wrapped into the sprite's frames.
// layer_background_change is registered with layer_background_sprite's function.
#include "gfx/frame_wrap.h"
#include "gfx/sprite.h"
#include "world/layers/layer_builtin_functions.h"
#include "world/layers/layer_element_family.h"
#include "world/layers/layer_pools.h"

using namespace layer_family;

namespace {

enum BackgroundOwn : uint8_t { OWN_FRAME };

struct BackgroundFamily {
    using Element = LayerBackgroundElement;
    using Record = LayerBackground;
    using B = LayerBackground;
    static Record* RecordOf(Element* e) { return e->background; }

#define COUNTED(name, argc, preset, second, field, op)                                                       \
    { #name, argc, preset, second, field, op, 0, LAYER_FAMILY_COUNT_TEXT(name) }
    static constexpr Row<Record> kRows[] = {
        COUNTED(layer_background_get_id, 1, -1, kNone, {}, OP_GET_ID_NAMED_LIKE_LAYER),
        COUNTED(layer_background_exists, 2, 0, kNone, {}, OP_EXISTS),
        COUNTED(layer_background_create, 2, -1, kNone, {}, OP_CREATE),
        COUNTED(layer_background_destroy, 1, -1, kNone, {}, OP_DESTROY),
        COUNTED(layer_background_visible, 2, -1, kNone, &B::visible, SET_BOOL),
        COUNTED(layer_background_htiled, 2, -1, kNone, &B::htiled, SET_BOOL),
        COUNTED(layer_background_vtiled, 2, -1, kNone, &B::vtiled, SET_BOOL),
        COUNTED(layer_background_xscale, 2, -1, kNone, &B::xscale, SET_FLOAT),
        COUNTED(layer_background_yscale, 2, -1, kNone, &B::yscale, SET_FLOAT),
        COUNTED(layer_background_stretch, 2, -1, kNone, &B::stretch, SET_BOOL),
        COUNTED(layer_background_blend, 2, -1, kNone, &B::blendColour, SET_COLOUR),
        COUNTED(layer_background_alpha, 2, -1, kNone, &B::blendAlpha, SET_FLOAT),
        {"layer_background_index",
         2,
         -1,
         kNone,
         {},
         OWN,
         OWN_FRAME,
         LAYER_FAMILY_COUNT_TEXT(layer_background_index)},
        COUNTED(layer_background_speed, 2, -1, kNone, &B::image_speed, SET_FLOAT),
        COUNTED(layer_background_sprite, 2, -1, kNone, &B::sprite_index, SET_SPRITE),
        COUNTED(layer_background_get_visible, 1, -1, 1, &B::visible, GET_BOOL),
        COUNTED(layer_background_get_sprite, 1, -1, -1, &B::sprite_index, GET_SPRITE_REF),
        COUNTED(layer_background_get_htiled, 1, -1, 0, &B::htiled, GET_BOOL),
        COUNTED(layer_background_get_vtiled, 1, -1, 0, &B::vtiled, GET_BOOL),
        COUNTED(layer_background_get_xscale, 1, -1, 1, &B::xscale, GET_REAL),
        COUNTED(layer_background_get_yscale, 1, -1, 1, &B::yscale, GET_REAL),
        COUNTED(layer_background_get_stretch, 1, -1, 0, &B::stretch, GET_BOOL),
        COUNTED(layer_background_get_blend, 1, -1, 0, &B::blendColour, GET_SIGNED),
        COUNTED(layer_background_get_alpha, 1, -1, 0, &B::blendAlpha, GET_REAL),
        COUNTED(layer_background_get_index, 1, -1, -1, &B::image_index, GET_REAL),
        COUNTED(layer_background_get_speed, 1, -1, 0, &B::image_speed, GET_REAL),
    };
#undef COUNTED

    // (layer, sprite): a fresh record, the sprite unchecked.
    static void Create(RValue& result, CRoom* room, RValue* args) {
        RoomLayer* layer = layer_builtin::FindLayer(room, args, 0);
        if (!layer) {
            ReportRuntimeError("%s",
                               "layer_background_create() - could not find specified layer in current room");
            return;
        }
        const int32_t sprite = Arg_GetInt32(args, 1);
        auto* e = ElementPool::Take<LayerBackgroundElement>();
        e->background = new LayerBackground{
            .visible = true,
            .foreground = false,
            .sprite_index = sprite,
            .htiled = false,
            .vtiled = false,
            .xscale = 1,
            .yscale = 1,
            .stretch = false,
            .blendColour = 0xFFFFFFFFu,
            .blendAlpha = 1,
            .image_index = 0,
            .image_speed = 1,
            .speed_type = 0,
        };
        layer_builtin::SetReal(result, AddCreated(room, layer, e));
    }

    // layer_background_index: wrapped into the sprite's frames (a skeleton sprite's animation; none
    // for a sprite that does not exist, which keeps the value).
    static void Own(const Row<Record>&, RValue&, Element* e, RValue* args) {
        LayerBackground* b = e->background;
        const float frame = Arg_GetFloat(args, 1);
        b->image_index = WrapFrame(frame, static_cast<float>(Sprite_GetFrameCount(b->sprite_index)));
    }
};

} // namespace

bool LayerBackground_FindBuiltin(const char* name, BuiltinFunction* function, int32_t* argumentCount) {
    return FindMember<BackgroundFamily>(name, function, argumentCount);
}
