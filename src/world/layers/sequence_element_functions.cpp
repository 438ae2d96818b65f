// The sequence element built-ins: making and destroying sequence elements, their placement (which
// sets the changed-mask bits the sequence update reads), the play state of their running sequence
// instances, and whether a sequence plays in the room.
//
// An element is found only when its whole type word is 8 (a pending removal is no match). The
// element setters warn "<name>() - invalid sequence element specified" without one; everything else
// is silent and gives its default. The running instance is reached through the sequence hooks
// (layer_hooks.h): a running room's element holds its instance's index, a stored room's none.

#include "runtime/arguments.h"
#include "runtime/error_report.h"
#include "runtime/object_base.h"
#include "runtime/ref_type.h"
#include "world/layers/layer_builtin_functions.h"
#include "world/layers/layer_builtin_rules.h"
#include "world/layers/layer_hooks.h"
#include "world/layers/layer_ids.h"
#include "world/layers/layer_pools.h"
#include "world/layers/layer_removal.h"
#include "world/room.h"

using namespace layer_builtin;

namespace {

// Changed-mask bits of the placement groups.
constexpr uint64_t kChangedAngle = 0x100;
constexpr uint64_t kChangedColour = 0x400; // alpha and blend
constexpr uint64_t kChangedPosition = 0x4000;
constexpr uint64_t kChangedScale = 0x8000;
constexpr uint64_t kChangedHead = 0x1000000000000;

constexpr int32_t kSequenceEventDestroy = 1;

LayerSequenceElement* SequenceArg(const RValue* args) {
    return FindElement<LayerSequenceElement>(Layer_GetTargetRoom(), args, 0);
}

void SetObject(RValue& result, BRObjectBase* object) {
    RValue_Release(&result);
    RValue_InitObject(&result, object);
}

// The running instance of an element: its play state -> false when there is none.
bool StateOf(const LayerSequenceElement* e, SequencePlayState* state) {
    return e && e->instance >= 0 && g_LayerHooks.sequenceGetState &&
           g_LayerHooks.sequenceGetState(e->instance, state);
}
void Store(const LayerSequenceElement* e, const SequencePlayState& state) {
    if (g_LayerHooks.sequenceSetState) g_LayerHooks.sequenceSetState(e->instance, &state);
}
bool LengthOf(int32_t sequence, float* length) {
    return g_LayerHooks.sequenceLength && g_LayerHooks.sequenceLength(sequence, length);
}

// Element setters: the result -1, the count, the element or the warning, then the value and its
// mask bit.
template <typename Apply>
void SetPlacement(RValue& result, int32_t argc, RValue* args, const char* name, uint64_t bit, Apply apply) {
    SetReal(result, -1);
    if (!CountIsFor(argc, 2, name)) return;
    LayerSequenceElement* e = SequenceArg(args);
    if (!e) {
        ReportWarning("%s() - invalid sequence element specified", name);
        return;
    }
    apply(e, args);
    e->changedMask |= bit;
}

// Element getters: -1 unless the element is found.
template <typename Read>
void GetPlacement(RValue& result, int32_t argc, RValue* args, const char* name, Read read) {
    SetReal(result, -1);
    if (!CountIsFor(argc, 1, name)) return;
    if (const LayerSequenceElement* e = SequenceArg(args)) SetReal(result, read(e));
}

// Instance built-ins: the default unless the element and its running instance are found; then
// `act` gets both.
template <typename Act>
void WithInstance(RValue& result, int32_t argc, RValue* args, int32_t expected, const char* name,
                  double fallback, Act act) {
    SetReal(result, -1);
    if (!CountIsFor(argc, expected, name)) return;
    SetReal(result, fallback);
    LayerSequenceElement* e = SequenceArg(args);
    SequencePlayState state;
    if (StateOf(e, &state)) act(e, state);
}

// The sequence named by layer_sequence_create's fourth argument -> its index, -1 when none: a
// string names it, a struct must be a sequence, anything else is an index or reference checked
// against the sequence table.
int32_t SequenceOfArgument(const RValue* args, int i) {
    const LayerHooks& h = g_LayerHooks;
    const RValue& v = args[i];
    if ((v.kind & KIND_MASK) == VALUE_STRING) {
        return h.sequenceFind ? h.sequenceFind(Arg_GetString(args, i)) : -1;
    }
    if ((v.kind & KIND_MASK) == VALUE_OBJECT) {
        const bool sequence = v.pObj && v.pObj->m_objectKind == OBJECT_KIND_SEQUENCE;
        return sequence && h.sequenceIndexOfStruct ? h.sequenceIndexOfStruct(v.pObj) : -1;
    }
    const int32_t count = h.sequenceCount ? h.sequenceCount() : 0;
    const int32_t index = Arg_GetRefIndex(args, i, REFTYPE_SEQUENCE, count, nullptr);
    return h.sequenceStruct && h.sequenceStruct(index) ? index : -1;
}

} // namespace

// --- placement ---------------------------------------------------------------------------------------

#define SEQUENCE_FLOAT(Setter, Getter, name, field, bit)                                                     \
    void Setter(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {                  \
        SetPlacement(result, argc, args, "layer_sequence_" #name, bit,                                       \
                     [](LayerSequenceElement* e, const RValue* a) { e->field = Arg_GetFloat(a, 1); });       \
    }                                                                                                        \
    void Getter(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {                  \
        GetPlacement(result, argc, args, "layer_sequence_get_" #name,                                        \
                     [](const LayerSequenceElement* e) -> double { return e->field; });                      \
    }

SEQUENCE_FLOAT(F_LayerSequenceX, F_LayerSequenceGetX, x, x, kChangedPosition)
SEQUENCE_FLOAT(F_LayerSequenceY, F_LayerSequenceGetY, y, y, kChangedPosition)
SEQUENCE_FLOAT(F_LayerSequenceXScale, F_LayerSequenceGetXScale, xscale, image_xscale, kChangedScale)
SEQUENCE_FLOAT(F_LayerSequenceYScale, F_LayerSequenceGetYScale, yscale, image_yscale, kChangedScale)
SEQUENCE_FLOAT(F_LayerSequenceAngle, F_LayerSequenceGetAngle, angle, image_angle, kChangedAngle)

// Not clamped.
void F_LayerSequenceAlpha(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetPlacement(result, argc, args, "layer_sequence_alpha", kChangedColour,
                 [](LayerSequenceElement* e, const RValue* a) { e->image_alpha = Arg_GetFloat(a, 1); });
}
// Stored whole, all 32 bits.
void F_LayerSequenceBlend(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetPlacement(result, argc, args, "layer_sequence_blend", kChangedColour,
                 [](LayerSequenceElement* e, const RValue* a) {
                     e->image_blend = static_cast<uint32_t>(Arg_GetInt32(a, 1));
                 });
}

// --- the running instance ------------------------------------------------------------------------------

void F_LayerSequenceGetInstance(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    WithInstance(result, argc, args, 1, "layer_sequence_get_instance", -1,
                 [&result](const LayerSequenceElement* e, const SequencePlayState&) {
                     if (BRObjectBase* instance = g_LayerHooks.sequenceInstanceStruct
                                                      ? g_LayerHooks.sequenceInstanceStruct(e->instance)
                                                      : nullptr)
                         SetObject(result, instance);
                 });
}

void F_LayerSequenceGetSequence(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    WithInstance(result, argc, args, 1, "layer_sequence_get_sequence", -1,
                 [&result](const LayerSequenceElement*, const SequencePlayState& state) {
                     if (BRObjectBase* sequence = g_LayerHooks.sequenceStruct
                                                      ? g_LayerHooks.sequenceStruct(state.sequence)
                                                      : nullptr)
                         SetObject(result, sequence);
                 });
}

void F_LayerSequenceGetLength(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    WithInstance(result, argc, args, 1, "layer_sequence_get_length", -1,
                 [&result](const LayerSequenceElement*, const SequencePlayState& state) {
                     float length;
                     if (LengthOf(state.sequence, &length)) SetReal(result, length);
                 });
}

#define SEQUENCE_STATE_GETTER(Function, name, fallback, expression)                                          \
    void Function(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {                \
        WithInstance(result, argc, args, 1, name, fallback,                                                  \
                     [&result](const LayerSequenceElement*, const SequencePlayState& state) {                \
                         SetReal(result, (expression));                                                      \
                     });                                                                                     \
    }

SEQUENCE_STATE_GETTER(F_LayerSequenceGetHeadpos, "layer_sequence_get_headpos", -1, state.headPosition)
SEQUENCE_STATE_GETTER(F_LayerSequenceGetHeaddir, "layer_sequence_get_headdir", 1, state.headDirection)
SEQUENCE_STATE_GETTER(F_LayerSequenceGetSpeedscale, "layer_sequence_get_speedscale", -1, state.speedScale)
SEQUENCE_STATE_GETTER(F_LayerSequenceIsPaused, "layer_sequence_is_paused", -1, state.paused ? 1 : 0)
SEQUENCE_STATE_GETTER(F_LayerSequenceIsFinished, "layer_sequence_is_finished", -1, state.finished ? 1 : 0)

// The head moves to the position brought inside 0 .. length (NaN to 0); the present position, equal
// to the previous one, changes nothing and sets no bit.
void F_LayerSequenceHeadpos(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    WithInstance(result, argc, args, 2, "layer_sequence_headpos", -1,
                 [args](LayerSequenceElement* e, SequencePlayState state) {
                     float position = Arg_GetFloat(args, 1);
                     if (!(position > 0)) position = 0;
                     float length;
                     if (LengthOf(state.sequence, &length) && !(position < length)) position = length;
                     if (position == state.headPosition && position == state.lastHeadPosition) return;
                     state.headPosition = state.lastHeadPosition = position;
                     Store(e, state);
                     e->changedMask |= kChangedHead;
                 });
}

// +1 above 0, -1 below; 0 keeps the direction.
void F_LayerSequenceHeaddir(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    WithInstance(result, argc, args, 2, "layer_sequence_headdir", -1,
                 [args](LayerSequenceElement* e, SequencePlayState state) {
                     const double direction = Arg_GetReal(args, 1);
                     if (direction > 0)
                         state.headDirection = 1;
                     else if (direction < 0)
                         state.headDirection = -1;
                     else
                         return;
                     Store(e, state);
                 });
}

// The instance only; the element and its mask are not touched.
void F_LayerSequenceSpeedscale(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    WithInstance(result, argc, args, 2, "layer_sequence_speedscale", -1,
                 [args](LayerSequenceElement* e, SequencePlayState state) {
                     state.speedScale = Arg_GetFloat(args, 1);
                     Store(e, state);
                 });
}

void F_LayerSequencePause(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    WithInstance(result, argc, args, 1, "layer_sequence_pause", -1,
                 [](LayerSequenceElement* e, const SequencePlayState&) {
                     if (g_LayerHooks.sequencePause) g_LayerHooks.sequencePause(e->instance);
                 });
}

// Plays the instance on; a finished one is rewound: backwards to one frame before the end (when
// its sequence exists), forwards to 0.
void F_LayerSequencePlay(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    WithInstance(result, argc, args, 1, "layer_sequence_play", -1,
                 [](LayerSequenceElement* e, const SequencePlayState&) {
                     if (g_LayerHooks.sequencePlay) g_LayerHooks.sequencePlay(e->instance);
                     SequencePlayState state;
                     if (!StateOf(e, &state) || !state.finished) return;
                     float length;
                     if (state.headDirection < 0) {
                         if (LengthOf(state.sequence, &length))
                             state.headPosition = state.lastHeadPosition = length - 1;
                     } else {
                         state.headPosition = state.lastHeadPosition = 0;
                     }
                     state.finished = false;
                     Store(e, state);
                 });
}

// --- making, destroying, existence ---------------------------------------------------------------------

void F_LayerSequenceCreate(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIsFor(argc, 4, "layer_sequence_create")) return;
    CRoom* room = Layer_GetTargetRoom();
    RoomLayer* layer = FindLayer(room, args, 0);
    if (!layer) {
        ReportRuntimeError("layer_sequence_create() - could not find specified layer in current room");
        return;
    }
    const int32_t sequence = SequenceOfArgument(args, 3);
    if (sequence < 0) {
        ReportRuntimeError("layer_sequence_create() - couldn't find specified sequence\n");
        return;
    }
    auto* e = ElementPool::Take<LayerSequenceElement>();
    e->x = static_cast<float>(Arg_GetReal(args, 1));
    e->y = static_cast<float>(Arg_GetReal(args, 2));
    e->seq_id = sequence;
    // Started in the current room: its instance is made and runs its create event.
    SetReal(result, Layer_AddElement(room, layer, e, room == CurrentRoom));
}

// The destroy event runs at once; the element then goes at once in a stored room, and between
// stages in the current room (marked meanwhile, so no built-in finds it).
void F_LayerSequenceDestroy(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, -1);
    if (!CountIsFor(argc, 1, "layer_sequence_destroy")) return;
    const int32_t id = Arg_GetInt32(args, 0);
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    LayerSequenceElement* e = LayerElement_As<LayerSequenceElement>(Layer_FindElement(room, id));
    if (e) {
        SequencePlayState state;
        if (StateOf(e, &state) && g_LayerHooks.sequenceInstanceEvent)
            g_LayerHooks.sequenceInstanceEvent(e->instance, kSequenceEventDestroy);
        // The event may have removed the element (or its layer) itself.
        e = LayerElement_As<LayerSequenceElement>(Layer_FindElement(room, id));
    }
    if (room != CurrentRoom) {
        // A stored room loses whatever element has the id.
        Layer_RemoveElement(room, id, true, false, true);
    } else if (e) {
        Layer_MarkForRemoval(room, e);
    }
}

void F_LayerSequenceExists(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetReal(result, 0);
    if (!CountIsFor(argc, 2, "layer_sequence_exists")) return;
    if ((args[1].kind & KIND_MASK) == VALUE_UNDEFINED) return;
    const RoomLayer* layer = FindLayer(Layer_GetTargetRoom(), args, 0);
    if (!layer) return;
    const LayerElement* e = ElementWithId(layer, Arg_GetInt32(args, 1));
    if (e && e->type == LAYER_ELEMENT_SEQUENCE) SetReal(result, 1);
}

// Only elements with a running instance count: those on the room's sequence-element list.
void F_SequenceInstanceExists(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetBool(result, false);
    if (!CountIsFor(argc, 1, "sequence_instance_exists")) return;
    const int32_t sequence = Arg_GetInt32(args, 0);
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    for (const int32_t id : room->m_sequenceElements) {
        const auto* e = static_cast<const LayerSequenceElement*>(Layer_FindElement(room, id));
        if (e && e->Type() == LAYER_ELEMENT_SEQUENCE && e->seq_id == sequence) {
            SetBool(result, true);
            return;
        }
    }
}
