// The text element built-ins (layer_text_*): one row each on the family steps of
// layer_element_family.h. Their own rules: creation (reported under layer_textitem_create), and the
// text, which the element owns unless it lies in the data file.
#include <cstring>

#include "world/layers/layer_builtin_functions.h"
#include "world/layers/layer_element_family.h"
#include "world/layers/layer_pools.h"

using namespace layer_family;

namespace {

enum TextOwn : uint8_t { OWN_SET_TEXT, OWN_GET_TEXT };

struct TextFamily {
    using Element = LayerTextElement;
    using Record = LayerTextElement;
    using T = LayerTextElement;
    static Record* RecordOf(Element* e) { return e; }

#define COUNTED(name, argc, preset, second, field, op)                                                       \
    { #name, argc, preset, second, field, op, 0, LAYER_FAMILY_COUNT_TEXT(name) }
#define UNCOUNTED(name, argc, field, op)                                                                     \
    { #name, argc, 0, kNone, field, op, 0, nullptr }
#define OWN_ROW(name, argc, rule)                                                                            \
    { #name, argc, 0, kNone, {}, OWN, rule, LAYER_FAMILY_COUNT_TEXT(name) }
    static constexpr Row<Record> kRows[] = {
        COUNTED(layer_text_get_id, 2, -1, kNone, {}, OP_GET_ID_BY_NAME),
        COUNTED(layer_text_exists, 2, 0, kNone, {}, OP_EXISTS),
        {"layer_text_create", 5, -1, kNone, {}, OP_CREATE, 0, LAYER_FAMILY_COUNT_TEXT(layer_textitem_create)},
        COUNTED(layer_text_destroy, 1, -1, kNone, {}, OP_DESTROY),
        UNCOUNTED(layer_text_x, 2, &T::x, SET_X),
        UNCOUNTED(layer_text_y, 2, &T::y, SET_Y),
        COUNTED(layer_text_angle, 2, -1, kNone, &T::angle, SET_FLOAT),
        UNCOUNTED(layer_text_xscale, 2, &T::xscale, SET_XSCALE),
        UNCOUNTED(layer_text_yscale, 2, &T::yscale, SET_YSCALE),
        COUNTED(layer_text_blend, 2, -1, kNone, &T::blend, SET_COLOUR),
        COUNTED(layer_text_alpha, 2, -1, kNone, &T::alpha, SET_FLOAT),
        COUNTED(layer_text_font, 2, 0, kNone, &T::font_index, SET_FONT),
        COUNTED(layer_text_xorigin, 2, -1, kNone, &T::xorigin, SET_FLOAT),
        COUNTED(layer_text_yorigin, 2, -1, kNone, &T::yorigin, SET_FLOAT),
        COUNTED(layer_text_origin, 2, -1, kNone, &T::origin, SET_INT),
        OWN_ROW(layer_text_text, 2, OWN_SET_TEXT),
        COUNTED(layer_text_halign, 2, 0, kNone, &T::alignment, SET_HALIGN),
        COUNTED(layer_text_valign, 2, 0, kNone, &T::alignment, SET_VALIGN),
        COUNTED(layer_text_charspacing, 2, -1, kNone, &T::char_spacing, SET_FLOAT),
        COUNTED(layer_text_linespacing, 2, -1, kNone, &T::line_spacing, SET_FLOAT),
        COUNTED(layer_text_paragraphspacing, 2, -1, kNone, &T::paragraph_spacing, SET_FLOAT),
        COUNTED(layer_text_framew, 2, -1, kNone, &T::frame_width, SET_FLOAT),
        COUNTED(layer_text_frameh, 2, -1, kNone, &T::frame_height, SET_FLOAT),
        COUNTED(layer_text_wrap, 2, -1, kNone, &T::wrap, SET_BOOL),
        COUNTED(layer_text_wrapmode, 2, -1, kNone, &T::wrap_mode, SET_INT),
        UNCOUNTED(layer_text_get_x, 1, &T::x, GET_REAL),
        UNCOUNTED(layer_text_get_y, 1, &T::y, GET_REAL),
        COUNTED(layer_text_get_xscale, 1, -1, 1, &T::xscale, GET_REAL),
        COUNTED(layer_text_get_yscale, 1, -1, 1, &T::yscale, GET_REAL),
        COUNTED(layer_text_get_angle, 1, -1, 0, &T::angle, GET_REAL),
        COUNTED(layer_text_get_blend, 1, -1, 16777215, &T::blend, GET_UNSIGNED),
        COUNTED(layer_text_get_alpha, 1, -1, 1, &T::alpha, GET_REAL),
        COUNTED(layer_text_get_font, 1, 0, kNone, &T::font_index, GET_FONT_REF),
        COUNTED(layer_text_get_xorigin, 1, -1, 0, &T::xorigin, GET_REAL),
        COUNTED(layer_text_get_yorigin, 1, -1, 0, &T::yorigin, GET_REAL),
        COUNTED(layer_text_get_origin, 1, -1, 0, &T::origin, GET_INT),
        OWN_ROW(layer_text_get_text, 1, OWN_GET_TEXT),
        COUNTED(layer_text_get_halign, 1, 0, kNone, &T::alignment, GET_HALIGN),
        COUNTED(layer_text_get_valign, 1, 0, kNone, &T::alignment, GET_VALIGN),
        COUNTED(layer_text_get_charspacing, 1, -1, 0, &T::char_spacing, GET_REAL),
        COUNTED(layer_text_get_linespacing, 1, -1, 0, &T::line_spacing, GET_REAL),
        COUNTED(layer_text_get_paragraphspacing, 1, -1, 0, &T::paragraph_spacing, GET_REAL),
        COUNTED(layer_text_get_framew, 1, -1, kNone, &T::frame_width, GET_REAL),
        COUNTED(layer_text_get_frameh, 1, -1, kNone, &T::frame_height, GET_REAL),
        COUNTED(layer_text_get_wrap, 1, -1, 0, &T::wrap, GET_BOOL),
        COUNTED(layer_text_get_wrapmode, 1, -1, 0, &T::wrap_mode, GET_INT),
    };
#undef COUNTED
#undef UNCOUNTED
#undef OWN_ROW

    // (layer, x, y, font, text): the font inside the font table, the text copied.
    static void Create(RValue& result, CRoom* room, RValue* args) {
        RoomLayer* layer = layer_builtin::FindLayer(room, args, 0);
        if (!layer) {
            ReportRuntimeError("%s",
                               "layer_textitem_create() - could not find specified layer in current room\n");
            return;
        }
        // Every argument is read before the element is taken, so an error leaves nothing behind.
        const int32_t font = Arg_GetRefIndex(args, 3, REFTYPE_FONT, Font_Count(), nullptr);
        const float x = Arg_GetFloat(args, 1);
        const float y = Arg_GetFloat(args, 2);
        const char* text = Arg_GetString(args, 4);
        auto* e = ElementPool::Take<LayerTextElement>();
        e->font_index = font;
        e->x = x;
        e->y = y;
        e->text = LayerText_Copy(text);
        layer_builtin::SetReal(result, AddCreated(room, layer, e));
    }

    static void Own(const Row<Record>& row, RValue& result, Element* e, RValue* args) {
        if (row.own == OWN_GET_TEXT) {
            RValue_SetString(&result, e->text ? e->text : "");
            return;
        }
        // The old text is freed unless it lies in the data file.
        const char* text = LayerText_Copy(Arg_GetString(args, 1));
        LayerText_Free(e->text);
        e->text = text;
    }
};

} // namespace

bool LayerText_FindBuiltin(const char* name, BuiltinFunction* function, int32_t* argumentCount) {
    return FindMember<TextFamily>(name, function, argumentCount);
}
