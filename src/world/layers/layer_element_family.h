// The element families of the layer built-ins (sprites, backgrounds, texts, single tiles): each
// family is one table of rows, a row per built-in, and every row runs the same steps:
//   1. the result takes the row's preset;
//   2. a count other than the row's reports the row's count text (ReportRuntimeError) and ends; a
//      row without a count text has no check, and a call that brings fewer arguments than it reads
//      ends here with the preset (it never reads past the argument list);
//   3. a row with a second preset gives it to the result now;
//   4. the layer-wide operations (create, destroy, exists, get_id) find their layer and act;
//   5. the others take the target room and the element of the id in argument 0 whose whole type
//      word is the family's (an element waiting for its removal is no match) and, for backgrounds,
//      its record; without them the built-in ends silently with the result as it stands;
//   6. a setter reads argument 1 by the row's operation into the row's field, a getter gives the
//      field back by it; the few operations of one family alone are the family's own (Own).
// A family is a struct naming its element and record types, its rows (kRows), its Create and its
// Own; Functions<Family>() makes one built-in function per row. Included by the family files only.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "gfx/font/font_table.h"
#include "runtime/arguments.h"
#include "runtime/error_report.h"
#include "runtime/ref_type.h"
#include "world/layers/layer_builtin_rules.h"
#include "world/layers/layer_hooks.h"
#include "world/layers/layer_ids.h"
#include "world/layers/layers.h"
#include "world/room.h"

namespace layer_family {

enum Op : uint8_t {
    // layer-wide
    OP_CREATE,                  // the family's Create
    OP_DESTROY,                 // DestroyElementArg
    OP_EXISTS,                  // (layer, id): the layer's first element of the id is of the type
    OP_EXISTS_ONE_OR_TWO,       // (id): the room holds an element of the id; (layer, id): OP_EXISTS
    OP_GET_ID_BY_NAME,          // (layer, name): the layer's first element so named, when of the type
    OP_GET_ID_NAMED_LIKE_LAYER, // (layer): ElementNamedLikeLayer
    // setters: argument 1 into the field
    SET_FLOAT,   // Arg_GetFloat
    SET_INT,     // Arg_GetInt32
    SET_COLOUR,  // Arg_GetInt32, bit for bit into an unsigned field
    SET_BOOL,    // Arg_GetBool
    SET_NONZERO, // Arg_GetFloat != 0 (a NaN counts as set)
    SET_SPRITE,  // a sprite reference or number, stored without a validity test
    SET_FONT,    // a font reference or number inside the font table (else the invalid-reference error)
    SET_HALIGN,  // the low byte into bits 0..7 of the word; the rest kept
    SET_VALIGN,  // the low byte into bits 8..15 of the word; bits 0..7 kept, 16..31 cleared
    SET_X,       // the position, or the offset of the UI-layer node that places the element
    SET_Y,
    SET_XSCALE, // the scale, or the scale of the UI-layer node that places the element
    SET_YSCALE,
    // getters: the field as a result
    GET_REAL,       // a float field as a number
    GET_INT,        // an int field as a number
    GET_UNSIGNED,   // an unsigned field as a number (0 .. 4294967295)
    GET_SIGNED,     // an unsigned field as a signed number
    GET_BOOL,       // 1 or 0
    GET_SPRITE_REF, // a sprite reference
    GET_FONT_REF,   // a font reference
    GET_HALIGN,     // bits 0..7 of the word as an int32 value
    GET_VALIGN,     // bits 8..15 of the word as an int32 value
    // the family's own rule (Own)
    OWN,
};

// The field a row reads or writes: a member of the family's record of one of four types.
template <typename R>
struct Field {
    float R::*f = nullptr;
    int32_t R::*i = nullptr;
    uint32_t R::*u = nullptr;
    bool R::*b = nullptr;
    constexpr Field() = default;
    constexpr Field(float R::*p) : f(p) {}
    constexpr Field(int32_t R::*p) : i(p) {}
    constexpr Field(uint32_t R::*p) : u(p) {}
    constexpr Field(bool R::*p) : b(p) {}
};

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

template <typename R>
struct Row {
    const char* name;
    int32_t argumentCount; // the registered count
    double preset;         // the result before the count check
    double second;         // the result once the count is right; kNone: the preset stays
    Field<R> field;
    Op op;
    uint8_t own;           // which of the family's own rules (OWN rows)
    const char* countText; // null: no count check
};

// The common count text, and the one quoting the name.
#define LAYER_FAMILY_COUNT_TEXT(name) #name "() - wrong number of arguments"
#define LAYER_FAMILY_QUOTED_COUNT_TEXT(name) "\"" #name "\"() - wrong number of arguments"

// --- the steps --------------------------------------------------------------------------------------

inline bool CountFits(int32_t argc, int32_t expected, Op op, const char* countText) {
    if (op == OP_EXISTS_ONE_OR_TWO) {
        if (argc == 1 || argc == 2) return true;
        ReportRuntimeError("%s", countText);
        return false;
    }
    if (countText) return layer_builtin::CountIs(argc, expected, countText);
    return argc >= expected; // no check: a short call does nothing
}

inline void SetInt32(RValue& result, int32_t value) {
    RValue_Release(&result);
    RValue_InitInt32(&result, value);
}

// The UI-layer node that places the element, when there is one to act on.
inline bool PlacedByNode(const LayerElement* e) {
    return e->uiNode && e->layer && e->layer->IsUILayer() && g_LayerHooks.uiNodeAddOffset &&
           g_LayerHooks.uiNodeSetScale;
}

// The layer-wide operations; false for an element operation.
inline bool RunLayerWide(Op op, uint32_t type, RValue& result, CRoom* room, int32_t argc, RValue* args) {
    using namespace layer_builtin;
    switch (op) {
    case OP_DESTROY:
        DestroyElementArg(room, args);
        return true;
    case OP_EXISTS_ONE_OR_TWO:
        if (argc == 1) {
            if (room && Layer_FindElement(room, Arg_GetInt32(args, 0))) SetReal(result, 1);
            return true;
        }
        [[fallthrough]];
    case OP_EXISTS: {
        const RoomLayer* layer = FindLayer(room, args, 0);
        if (!layer) return true;
        const LayerElement* e = ElementWithId(layer, Arg_GetInt32(args, 1));
        if (e && e->type == type) SetReal(result, 1);
        return true;
    }
    case OP_GET_ID_BY_NAME: {
        const RoomLayer* layer = FindLayer(room, args, 0);
        if (!layer) return true;
        const char* name = Arg_GetString(args, 1);
        if (!name) return true;
        const LayerElement* e = ElementNamed(layer, name);
        if (e && e->type == type) SetReal(result, e->id);
        return true;
    }
    case OP_GET_ID_NAMED_LIKE_LAYER: {
        const RoomLayer* layer = FindLayer(room, args, 0);
        if (!layer) return true;
        if (const LayerElement* e = ElementNamedLikeLayer(layer, type)) SetReal(result, e->id);
        return true;
    }
    default:
        return false;
    }
}

// The setters and getters every family shares; false for an operation of the family's own.
template <typename R>
bool RunField(const Row<R>& row, RValue& result, LayerElement* e, R* r, RValue* args) {
    using namespace layer_builtin;
    const Field<R>& f = row.field;
    switch (row.op) {
    case SET_FLOAT:
        r->*f.f = Arg_GetFloat(args, 1);
        return true;
    case SET_INT:
        r->*f.i = Arg_GetInt32(args, 1);
        return true;
    case SET_COLOUR:
        r->*f.u = static_cast<uint32_t>(Arg_GetInt32(args, 1));
        return true;
    case SET_BOOL:
        r->*f.b = Arg_GetBool(args, 1);
        return true;
    case SET_NONZERO:
        r->*f.b = Arg_GetFloat(args, 1) != 0; // NaN != 0
        return true;
    case SET_SPRITE:
        r->*f.i = Arg_GetRefChecked(args, 1, REFTYPE_SPRITE, nullptr);
        return true;
    case SET_FONT:
        r->*f.i = Arg_GetRefIndex(args, 1, REFTYPE_FONT, Font_Count(), nullptr);
        return true;
    case SET_HALIGN:
        r->*f.u = (r->*f.u & ~0xFFu) | (static_cast<uint32_t>(Arg_GetInt32(args, 1)) & 0xFFu);
        return true;
    case SET_VALIGN:
        r->*f.u = (r->*f.u & 0xFFu) | ((static_cast<uint32_t>(Arg_GetInt32(args, 1)) & 0xFFu) << 8);
        return true;
    case SET_X:
    case SET_Y: {
        const float value = Arg_GetFloat(args, 1);
        if (!PlacedByNode(e)) {
            r->*f.f = value;
            return true;
        }
        // The node moves by the difference from where the layout put the element, which the next
        // layout then follows.
        if (g_LayerHooks.uiLayerRelayout) g_LayerHooks.uiLayerRelayout(e->layer);
        g_LayerHooks.uiNodeAddOffset(e, row.op == SET_X ? 0 : 1, value - r->*f.f);
        return true;
    }
    case SET_XSCALE:
    case SET_YSCALE: {
        const float value = Arg_GetFloat(args, 1);
        if (PlacedByNode(e))
            g_LayerHooks.uiNodeSetScale(e, row.op == SET_XSCALE ? 0 : 1, value);
        else
            r->*f.f = value;
        return true;
    }
    case GET_REAL:
        SetReal(result, r->*f.f);
        return true;
    case GET_INT:
        SetReal(result, r->*f.i);
        return true;
    case GET_UNSIGNED:
        SetReal(result, r->*f.u);
        return true;
    case GET_SIGNED:
        SetReal(result, static_cast<int32_t>(r->*f.u));
        return true;
    case GET_BOOL:
        SetReal(result, r->*f.b ? 1 : 0);
        return true;
    case GET_SPRITE_REF:
        SetRef(result, REFTYPE_SPRITE, r->*f.i);
        return true;
    case GET_FONT_REF:
        SetRef(result, REFTYPE_FONT, r->*f.i);
        return true;
    case GET_HALIGN:
        SetInt32(result, static_cast<int32_t>(r->*f.u & 0xFFu));
        return true;
    case GET_VALIGN:
        SetInt32(result, static_cast<int32_t>((r->*f.u >> 8) & 0xFFu));
        return true;
    default:
        return false;
    }
}

// One built-in of family F: the steps above for its row.
template <typename F>
void Run(const Row<typename F::Record>& row, RValue& result, int32_t argc, RValue* args) {
    using Element = typename F::Element;
    using namespace layer_builtin;
    SetReal(result, row.preset);
    if (!CountFits(argc, row.argumentCount, row.op, row.countText)) return;
    if (!std::isnan(row.second)) {
        if (row.op == GET_SPRITE_REF)
            SetRef(result, REFTYPE_SPRITE, static_cast<int32_t>(row.second));
        else
            SetReal(result, row.second);
    }
    CRoom* room = Layer_GetTargetRoom();
    if (row.op == OP_CREATE) {
        F::Create(result, room, args);
        return;
    }
    if (RunLayerWide(row.op, Element::kType, result, room, argc, args)) return;
    Element* e = FindElement<Element>(room, args, 0);
    typename F::Record* r = e ? F::RecordOf(e) : nullptr;
    if (!r) return;
    if (!RunField(row, result, e, r, args)) F::Own(row, result, e, args);
}

// Adds a created element to the layer with the next id, starting it in the current room -> its id.
inline int32_t AddCreated(CRoom* room, RoomLayer* layer, LayerElement* element) {
    return Layer_AddElement(room, layer, element, room == CurrentRoom);
}

// --- one built-in function per row -------------------------------------------------------------------

template <typename F, size_t I>
void Member(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    Run<F>(F::kRows[I], result, argc, args);
}

template <typename F, size_t... I>
constexpr std::array<BuiltinFunction, sizeof...(I)> MakeFunctions(std::index_sequence<I...>) {
    return {&Member<F, I>...};
}

// The family's function of a built-in name and its registered count -> false when it has none.
template <typename F>
bool FindMember(const char* name, BuiltinFunction* function, int32_t* argumentCount) {
    constexpr size_t count = std::size(F::kRows);
    static constexpr std::array<BuiltinFunction, count> functions =
        MakeFunctions<F>(std::make_index_sequence<count>());
    for (size_t i = 0; i < count; ++i) {
        if (strcmp(F::kRows[i].name, name) != 0) continue;
        *function = functions[i];
        *argumentCount = F::kRows[i].argumentCount;
        return true;
    }
    return false;
}

} // namespace layer_family
