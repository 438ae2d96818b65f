// The built-in instance variables: the state of the instance running the code (position, motion,
// sprite and frame, depth, flags, path and timeline, layer, physics), and the registration of every
// built-in variable.
//
// Getters given no instance (the code runs on a struct) yield undefined, except id (-1); setters
// given none change nothing and fail.
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "gfx/display.h"
#include "gfx/sprite.h"
#include "io/async_requests.h"
#include "runtime/arguments.h"
#include "runtime/builtin_variables.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/ref_type.h"
#include "world/collision_lists.h"
#include "world/deferred_changes.h"
#include "world/instance.h"
#include "world/layers/layer_instances.h"
#include "world/layers/layers.h"
#include "world/object_type.h"
#include "world/physics_variables.h"
#include "world/room.h"
#include "world/variable_builtin.h"

// --- shared conversions ----------------------------------------------------------------------------

double BuiltinValue_Number(const RValue* value) {
    return (value->kind & KIND_MASK) == VALUE_REAL ? value->val : RValue_ToReal(value);
}

int32_t BuiltinValue_Round(double number) {
    return Real_TruncToInt32(std::nearbyint(number));
}

bool BuiltinValue_NonZero(const RValue* value) {
    const float f = static_cast<float>(BuiltinValue_Number(value));
    return BuiltinValue_Round(f) != 0;
}

bool BuiltinValue_AboveHalf(const RValue* value) {
    return BuiltinValue_Round(BuiltinValue_Number(value)) >= 1;
}

namespace {

inline float Float(const RValue* value) {
    return static_cast<float>(BuiltinValue_Number(value));
}

inline bool Real(RValue* out, double d) {
    RValue_AssignReal(out, d);
    return true;
}
inline bool Flag(RValue* out, const CInstance* self, uint32_t bit) {
    return Real(out, (self->m_Instflags & bit) ? 1 : 0);
}
inline bool Ref(RValue* out, int32_t refType, int32_t index) {
    RValue_Release(out);
    RValue_InitRefValue(out, refType, index);
    return true;
}
inline bool Undefined(RValue* out) {
    RValue_AssignUndefined(out);
    return true;
}
inline void SetFlag(CInstance* self, uint32_t bit, bool on) {
    self->m_Instflags = on ? self->m_Instflags | bit : self->m_Instflags & ~bit;
}

// Getter and setter bodies on an instance; no instance: undefined, and a failed write.
#define GETTER(Name, ...)                                                                                    \
    bool GV_##Name(BRObjectBase* object, int32_t arrayIndex, RValue* out) {                                  \
        CInstance* self = static_cast<CInstance*>(object);                                                   \
        (void)arrayIndex;                                                                                    \
        if (!self) return Undefined(out);                                                                    \
        __VA_ARGS__                                                                                          \
    }
#define SETTER(Name, ...)                                                                                    \
    bool SV_##Name(BRObjectBase* object, int32_t arrayIndex, const RValue* value) {                          \
        CInstance* self = static_cast<CInstance*>(object);                                                   \
        (void)arrayIndex;                                                                                    \
        if (!self) return false;                                                                             \
        __VA_ARGS__                                                                                          \
        return true;                                                                                         \
    }

// Alarm indices: anything outside 0 to 11 (NoArrayIndex and negatives included) is alarm 0.
inline int32_t AlarmIndex(int32_t arrayIndex) {
    return static_cast<uint32_t>(arrayIndex) > static_cast<uint32_t>(INSTANCE_ALARM_COUNT - 1) ? 0
                                                                                               : arrayIndex;
}

// --- position and motion ---------------------------------------------------------------------------
GETTER(X, return Real(out, self->i_x);)
SETTER(X, self->SetPosition(Float(value), self->i_y);)
GETTER(Y, return Real(out, self->i_y);)
SETTER(Y, self->SetPosition(self->i_x, Float(value));)
GETTER(Xprevious, return Real(out, self->i_xprevious);)
SETTER(Xprevious, self->i_xprevious = Float(value);)
GETTER(Yprevious, return Real(out, self->i_yprevious);)
SETTER(Yprevious, self->i_yprevious = Float(value);)
GETTER(Xstart, return Real(out, self->i_xstart);)
SETTER(Xstart, self->i_xstart = Float(value);)
GETTER(Ystart, return Real(out, self->i_ystart);)
SETTER(Ystart, self->i_ystart = Float(value);)
GETTER(Hspeed, return Real(out, self->i_hspeed);)
SETTER(Hspeed, self->SetHSpeed(Float(value));)
GETTER(Vspeed, return Real(out, self->i_vspeed);)
SETTER(Vspeed, self->SetVSpeed(Float(value));)
GETTER(Direction, return Real(out, self->i_direction);)
SETTER(Direction, self->SetDirection(Float(value));)
GETTER(Speed, return Real(out, self->i_speed);)
SETTER(Speed, self->SetSpeed(Float(value));)
GETTER(Friction, return Real(out, self->i_friction);)
SETTER(Friction, self->i_friction = Float(value);)
GETTER(Gravity, return Real(out, self->i_gravity);)
SETTER(Gravity, self->i_gravity = Float(value);)
GETTER(GravityDirection, return Real(out, self->i_gravitydir);)
SETTER(GravityDirection, self->i_gravitydir = Float(value);)

// --- identity and flags ----------------------------------------------------------------------------
GETTER(InCollisionTree, return Flag(out, self, INSTFLAG_IN_COLLISION_TREE);)
GETTER(ObjectIndex, return Ref(out, REFTYPE_OBJECT, self->i_objectindex);)

// A plain struct (no instance) has id -1.
bool GV_Id(BRObjectBase* object, int32_t, RValue* out) {
    CInstance* self = static_cast<CInstance*>(object);
    if (!self) return Real(out, -1);
    return Ref(out, REFTYPE_INSTANCE, self->id);
}

GETTER(Alarm, return Real(out, self->GetAlarm(AlarmIndex(arrayIndex)));)
SETTER(Alarm, self->SetAlarm(AlarmIndex(arrayIndex), Real_TruncToInt32(BuiltinValue_Number(value)));)

GETTER(Solid, return Flag(out, self, INSTFLAG_SOLID);)
bool SV_Solid(BRObjectBase* object, int32_t, const RValue* value) {
    CInstance* self = static_cast<CInstance*>(object);
    if (!self) return false;
    if (BuiltinValue_NonZero(value)) {
        self->m_Instflags |= INSTFLAG_SOLID | INSTFLAG_BBOX_DIRTY;
        Instance_SetBBoxDirty(self);
        return true;
    }
    self->m_Instflags &= ~INSTFLAG_SOLID;
    const bool treeKeepsObject = self->m_pObject && (self->m_pObject->m_flags & OBJECT_FLAGS_TAKES_PART);
    if (!g_CollisionAllInstances && !treeKeepsObject) Instance_RemoveFromCollisionTree(self);
    return true;
}

GETTER(Visible, return Flag(out, self, INSTFLAG_VISIBLE);)
SETTER(Visible, SetFlag(self, INSTFLAG_VISIBLE, BuiltinValue_NonZero(value));)
GETTER(Managed, return Flag(out, self, INSTFLAG_MANAGED);)
GETTER(CollisionSpace, return Real(out, (self->m_Instflags & INSTFLAG_SCREEN_UI_LAYER) ? 2
                                        : (self->m_Instflags& INSTFLAG_UI_LAYER)       ? 1
                                                                                       : 0);)
GETTER(Persistent, return Flag(out, self, INSTFLAG_PERSISTENT);)
SETTER(Persistent, SetFlag(self, INSTFLAG_PERSISTENT, BuiltinValue_NonZero(value));)

GETTER(Depth, return Real(out, self->i_depth);)
bool SV_Depth(BRObjectBase* object, int32_t, const RValue* value) {
    CInstance* self = static_cast<CInstance*>(object);
    if (!self) return false;
    // The assignment goes on only when the report returns (errors suppressed).
    if (self->m_Instflags & INSTFLAG_UI_LAYER) ReportRuntimeError("Can't set depth on instance on ui layers");
    const float depth = Float(value);
    if (depth == self->i_depth) return true;
    self->i_depth = depth;
    // The layer-move list holds each instance once; it is applied between stages.
    Runner_AddLayerMove(self);
    return true;
}

// --- bounding box ----------------------------------------------------------------------------------
float BBoxSide(CInstance* self, int side) {
    if (self->m_Instflags & INSTFLAG_BBOX_DIRTY) self->ComputeBoundingBox(true);
    const CInstanceBBox& b = self->i_bbox;
    return side == 0 ? b.left : side == 1 ? b.right : side == 2 ? b.top : b.bottom;
}
GETTER(BboxLeft, return Real(out, BBoxSide(self, 0));)
GETTER(BboxRight, return Real(out, BBoxSide(self, 1));)
GETTER(BboxTop, return Real(out, BBoxSide(self, 2));)
GETTER(BboxBottom, return Real(out, BBoxSide(self, 3));)

// --- sprite and image ------------------------------------------------------------------------------
// A sprite ref or a number, any index accepted (-1 included).
int32_t SpriteIndexOf(const RValue* value) {
    return Arg_GetRefIndex(value, 0, REFTYPE_SPRITE, INT32_MAX, nullptr, true);
}

GETTER(SpriteIndex, return Ref(out, REFTYPE_SPRITE, self->i_spriteindex);)
SETTER(SpriteIndex, self->SetSpriteIndex(SpriteIndexOf(value));)
GETTER(ImageIndex, return Real(out, self->GetImageIndex());)
SETTER(ImageIndex, self->i_imageindex = Float(value); self->i_imageindexStep = 0;
       self->i_imagewrapoffset = 0;)
GETTER(ImageSingle, return Real(out, self->i_imagespeed != 0 ? -1.0 : self->GetImageIndex());)
bool SV_ImageSingle(BRObjectBase* object, int32_t, const RValue* value) {
    CInstance* self = static_cast<CInstance*>(object);
    if (!self) return false;
    const double number = BuiltinValue_Number(value);
    if (number < 0) {
        self->i_imagespeed = 1;
        return true;
    }
    self->i_imageindex = static_cast<float>(number);
    self->i_imageindexStep = 0;
    self->i_imagewrapoffset = 0;
    self->i_imagespeed = 0;
    return true;
}
GETTER(ImageNumber, return Real(out, self->GetImageNumber());)

// Sprite size and origin times the scale, the product taken in float; 0 without a sprite.
float SpriteMeasure(const CInstance* self, int which) {
    const CSprite* sprite = Sprite_Get(self->i_spriteindex);
    if (!sprite) return 0;
    switch (which) {
    case 0:
        return static_cast<float>(sprite->width) * self->i_imagescalex;
    case 1:
        return static_cast<float>(sprite->height) * self->i_imagescaley;
    case 2:
        return static_cast<float>(sprite->xOrigin) * self->i_imagescalex;
    default:
        return static_cast<float>(sprite->yOrigin) * self->i_imagescaley;
    }
}
GETTER(SpriteWidth, return Real(out, SpriteMeasure(self, 0));)
GETTER(SpriteHeight, return Real(out, SpriteMeasure(self, 1));)
GETTER(SpriteXoffset, return Real(out, SpriteMeasure(self, 2));)
GETTER(SpriteYoffset, return Real(out, SpriteMeasure(self, 3));)

GETTER(ImageXscale, return Real(out, self->i_imagescalex);)
SETTER(ImageXscale, self->SetImageXScale(Float(value));)
GETTER(ImageYscale, return Real(out, self->i_imagescaley);)
SETTER(ImageYscale, self->SetImageYScale(Float(value));)
GETTER(ImageAngle, return Real(out, self->i_imageangle);)
SETTER(ImageAngle, self->SetImageAngle(Float(value));)
GETTER(ImageAlpha, return Real(out, self->i_imagealpha);)
SETTER(ImageAlpha, self->SetImageAlpha(Float(value));)
GETTER(ImageBlend, return Real(out, self->i_imageblend);)
SETTER(ImageBlend, self->SetImageBlend(Arg_GetUInt32(value, 0));)
GETTER(ImageSpeed, return Real(out, self->i_imagespeed);)
SETTER(ImageSpeed, self->i_imagespeed = Float(value);)
GETTER(MaskIndex, return Ref(out, REFTYPE_SPRITE, self->i_maskindex);)
SETTER(MaskIndex, self->SetMaskIndex(SpriteIndexOf(value));)

// --- path and timeline: the record is made by the first write ------------------------------------
GETTER(PathIndex, return Ref(out, REFTYPE_PATH, self->pPath ? self->pPath->i_pathindex : -1);)
GETTER(PathPosition, return Real(out, self->pPath ? self->pPath->i_pathposition : 0);)
SETTER(PathPosition, self->SetPathPosition(Float(value));)
GETTER(PathPositionprevious, return Real(out, self->pPath ? self->pPath->i_pathpositionprevious : 0);)
SETTER(PathPositionprevious, self->SetPathPositionPrevious(Float(value));)
GETTER(PathSpeed, return Real(out, self->pPath ? self->pPath->i_pathspeed : 0);)
SETTER(PathSpeed, self->SetPathSpeed(Float(value));)
GETTER(PathScale, return Real(out, self->pPath ? self->pPath->i_pathscale : 1);)
SETTER(PathScale, self->SetPathScale(Float(value));)
GETTER(PathOrientation, return Real(out, self->pPath ? self->pPath->i_pathorientation : 0);)
SETTER(PathOrientation, self->SetPathOrientation(Float(value));)
GETTER(PathEndaction, return Real(out, self->pPath ? self->pPath->i_pathend : 0);)
SETTER(PathEndaction, self->SetPathEnd(BuiltinValue_Round(Float(value)));)
GETTER(TimelineIndex, return Ref(out, REFTYPE_TIMELINE, self->pPath ? self->pPath->i_timelineindex : -1);)
SETTER(TimelineIndex, self->SetTimelineIndex(BuiltinValue_Round(Float(value)));)
GETTER(TimelinePosition, return Real(out, self->pPath ? self->pPath->i_timelineposition : -1);)
SETTER(TimelinePosition, self->SetTimelinePosition(Float(value));)
GETTER(TimelineSpeed, return Real(out, self->pPath ? self->pPath->i_timelinespeed : -1);)
SETTER(TimelineSpeed, self->SetTimelineSpeed(Float(value));)
GETTER(TimelineRunning, return Flag(out, self, INSTFLAG_TIMELINE_RUNNING);)
SETTER(TimelineRunning, SetFlag(self, INSTFLAG_TIMELINE_RUNNING, BuiltinValue_AboveHalf(value));)
GETTER(TimelineLoop, return Flag(out, self, INSTFLAG_TIMELINE_LOOP);)
SETTER(TimelineLoop, SetFlag(self, INSTFLAG_TIMELINE_LOOP, BuiltinValue_AboveHalf(value));)

// --- global state registered among the instance variables -----------------------------------------
// The map of the asynchronous event being delivered (-1 outside one).
bool GV_AsyncLoad(BRObjectBase*, int32_t, RValue* out) {
    return Ref(out, REFTYPE_DS_MAP, g_AsyncLoad);
}
// The map a sequence, skeleton-animation or gesture event hands to its handler (-1 outside one).
bool GV_EventData(BRObjectBase*, int32_t, RValue* out) {
    return Ref(out, REFTYPE_DS_MAP, g_EventDataMap);
}
bool GV_DisplayAa(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, static_cast<int32_t>(Display_AAMask()));
}
// The host's frame clocks provide delta_time; until then it reads undefined.
bool GV_DeltaTime(BRObjectBase*, int32_t, RValue* out) {
    return Undefined(out);
}
bool GV_WebglEnabled(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, 1);
}

} // namespace

PhysicsWriteCheck PhysicsVariable_CheckWrite(CInstance* self, bool needsWorld) {
    if (needsWorld) {
        if (!CurrentRoom) return PHYSICS_WRITE_SKIPPED;
        if (!CurrentRoom->m_pPhysicsWorld) {
            ReportRuntimeError("Can not set any physics properties as physics has not been in this room.");
            return PHYSICS_WRITE_REFUSED;
        }
    }
    if (!self || !self->m_pPhysicsObject) {
        const char* name =
            self && self->m_pObject && self->m_pObject->m_pName ? self->m_pObject->m_pName : "<undefined>";
        ReportRuntimeError("Can not set the physics property for object \"%s\", as physics have not been "
                           "enabled for this object.",
                           name);
        return PHYSICS_WRITE_REFUSED;
    }
    return PHYSICS_WRITE_GO;
}

namespace {

// --- physics: the checks are made here; the motion layer provides the accessors that act on bodies
bool PhysicsGetter(CInstance*, RValue* out) {
    return Undefined(out); // no body exists without the motion layer
}

bool PhysicsSetter(CInstance* self, bool positional, const RValue* value) {
    if (!self) return false;
    switch (PhysicsVariable_CheckWrite(self, positional)) {
    case PHYSICS_WRITE_SKIPPED:
        return true;
    case PHYSICS_WRITE_REFUSED:
        return false;
    case PHYSICS_WRITE_GO:
        break;
    }
    BuiltinValue_Number(value);
    return BuiltinVariable_ReportWaitingWrite(); // no body takes a value without the motion layer
}

#define PHYSICS_GETTER(Name)                                                                                 \
    bool GV_##Name(BRObjectBase* object, int32_t, RValue* out) {                                             \
        CInstance* self = static_cast<CInstance*>(object);                                                   \
        return PhysicsGetter(self, out);                                                                     \
    }
#define PHYSICS_SETTER(Name, positional)                                                                     \
    bool SV_##Name(BRObjectBase* object, int32_t, const RValue* value) {                                     \
        CInstance* self = static_cast<CInstance*>(object);                                                   \
        return PhysicsSetter(self, positional, value);                                                       \
    }

#define PHYSICS_RW(text, Name, needsWorld) PHYSICS_GETTER(Name) PHYSICS_SETTER(Name, needsWorld)
#define PHYSICS_RO(text, Name) PHYSICS_GETTER(Name)
PHYSICS_VARIABLE_ROWS(PHYSICS_RW, PHYSICS_RO)
#undef PHYSICS_RW
#undef PHYSICS_RO

// --- layers and sequences -------------------------------------------------------------------------
// The layer reads -1 for no layer, a layer of another room and an automatic layer.
GETTER(Layer, {
    const RoomLayer* layer =
        (self->m_Instflags & INSTFLAG_ON_LAYER) ? Layer_FindLayerById(CurrentRoom, self->m_layerId) : nullptr;
    return Ref(out, REFTYPE_LAYER, layer && !layer->automatic ? layer->id : -1);
})
bool SV_Layer(BRObjectBase* object, int32_t, const RValue* value) {
    CInstance* self = static_cast<CInstance*>(object);
    if (!self) return false;
    const int32_t layer = Arg_GetRefIndex(value, 0, REFTYPE_LAYER, INT32_MAX, nullptr, true);
    if (CurrentRoom)
        CurrentRoom->RemoveInstanceFromLayer(self);
    else
        self->m_Instflags &= ~(INSTFLAG_ON_LAYER | INSTFLAG_UI_LAYER | INSTFLAG_SCREEN_UI_LAYER);
    self->m_layerId = layer;
    // With no such layer the instance keeps the id and stays on none.
    if (RoomLayer* target = Layer_FindLayerById(CurrentRoom, layer))
        Layer_AddInstance(CurrentRoom, target, self, 0);
    return true;
}
GETTER(OnUiLayer, {
    const RoomLayer* layer =
        (self->m_Instflags & INSTFLAG_ON_LAYER) ? Layer_FindLayerById(CurrentRoom, self->m_layerId) : nullptr;
    return Real(out, layer && layer->IsUILayer() ? 1 : 0);
})
GETTER(InSequence, return Flag(out, self, INSTFLAG_IN_SEQUENCE);)
bool GV_SequenceInstance(BRObjectBase* object, int32_t, RValue* out) {
    CInstance* self = static_cast<CInstance*>(object);
    if (!self || !self->m_pSequenceInstance) return Undefined(out);
    RValue_AssignObject(out, self->m_pSequenceInstance);
    return true;
}
GETTER(DrawnBySequence, return Flag(out, self, INSTFLAG_DRAWN_BY_SEQUENCE);)
SETTER(DrawnBySequence, SetFlag(self, INSTFLAG_DRAWN_BY_SEQUENCE, Arg_GetBool(value, 0));)

#undef GETTER
#undef SETTER
#undef PHYSICS_GETTER
#undef PHYSICS_SETTER

struct BuiltinRow {
    const char* name;
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter; // null: read-only
};

// ORDER: the instance variables' ids are these rows' positions.
const BuiltinRow kInstanceVariables[] = {
    {"x", GV_X, SV_X},
    {"y", GV_Y, SV_Y},
    {"xprevious", GV_Xprevious, SV_Xprevious},
    {"yprevious", GV_Yprevious, SV_Yprevious},
    {"xstart", GV_Xstart, SV_Xstart},
    {"ystart", GV_Ystart, SV_Ystart},
    {"hspeed", GV_Hspeed, SV_Hspeed},
    {"vspeed", GV_Vspeed, SV_Vspeed},
    {"direction", GV_Direction, SV_Direction},
    {"speed", GV_Speed, SV_Speed},
    {"friction", GV_Friction, SV_Friction},
    {"gravity", GV_Gravity, SV_Gravity},
    {"gravity_direction", GV_GravityDirection, SV_GravityDirection},
    {"in_collision_tree", GV_InCollisionTree, nullptr},
    {"object_index", GV_ObjectIndex, nullptr},
    {"id", GV_Id, nullptr},
    {"alarm", GV_Alarm, SV_Alarm},
    {"solid", GV_Solid, SV_Solid},
    {"visible", GV_Visible, SV_Visible},
    {"managed", GV_Managed, nullptr},
    {"collision_space", GV_CollisionSpace, nullptr},
    {"persistent", GV_Persistent, SV_Persistent},
    {"depth", GV_Depth, SV_Depth},
    {"bbox_left", GV_BboxLeft, nullptr},
    {"bbox_right", GV_BboxRight, nullptr},
    {"bbox_top", GV_BboxTop, nullptr},
    {"bbox_bottom", GV_BboxBottom, nullptr},
    {"sprite_index", GV_SpriteIndex, SV_SpriteIndex},
    {"image_index", GV_ImageIndex, SV_ImageIndex},
    {"image_single", GV_ImageSingle, SV_ImageSingle},
    {"image_number", GV_ImageNumber, nullptr},
    {"sprite_width", GV_SpriteWidth, nullptr},
    {"sprite_height", GV_SpriteHeight, nullptr},
    {"sprite_xoffset", GV_SpriteXoffset, nullptr},
    {"sprite_yoffset", GV_SpriteYoffset, nullptr},
    {"image_xscale", GV_ImageXscale, SV_ImageXscale},
    {"image_yscale", GV_ImageYscale, SV_ImageYscale},
    {"image_angle", GV_ImageAngle, SV_ImageAngle},
    {"image_alpha", GV_ImageAlpha, SV_ImageAlpha},
    {"image_blend", GV_ImageBlend, SV_ImageBlend},
    {"image_speed", GV_ImageSpeed, SV_ImageSpeed},
    {"mask_index", GV_MaskIndex, SV_MaskIndex},
    {"path_index", GV_PathIndex, nullptr},
    {"path_position", GV_PathPosition, SV_PathPosition},
    {"path_positionprevious", GV_PathPositionprevious, SV_PathPositionprevious},
    {"path_speed", GV_PathSpeed, SV_PathSpeed},
    {"path_scale", GV_PathScale, SV_PathScale},
    {"path_orientation", GV_PathOrientation, SV_PathOrientation},
    {"path_endaction", GV_PathEndaction, SV_PathEndaction},
    {"timeline_index", GV_TimelineIndex, SV_TimelineIndex},
    {"timeline_position", GV_TimelinePosition, SV_TimelinePosition},
    {"timeline_speed", GV_TimelineSpeed, SV_TimelineSpeed},
    {"timeline_running", GV_TimelineRunning, SV_TimelineRunning},
    {"timeline_loop", GV_TimelineLoop, SV_TimelineLoop},
    {"async_load", GV_AsyncLoad, nullptr},
    {"event_data", GV_EventData, nullptr},
// The physics block: motion provides the accessors that act on bodies (motion/physics_variables.cpp).
#define PHYSICS_RW(text, Name, needsWorld) {text, GV_##Name, SV_##Name},
#define PHYSICS_RO(text, Name) {text, GV_##Name, nullptr},
    PHYSICS_VARIABLE_ROWS(PHYSICS_RW, PHYSICS_RO)
#undef PHYSICS_RW
#undef PHYSICS_RO
        {"display_aa", GV_DisplayAa, nullptr},
    {"delta_time", GV_DeltaTime, nullptr}, // the host's frame clocks provide it
    {"webgl_enabled", GV_WebglEnabled, nullptr},
    {"layer", GV_Layer, SV_Layer},
    {"on_ui_layer", GV_OnUiLayer, nullptr},
    {"in_sequence", GV_InSequence, nullptr},
    {"sequence_instance", GV_SequenceInstance, nullptr},
    {"drawn_by_sequence", GV_DrawnBySequence, SV_DrawnBySequence},
};
static_assert(sizeof kInstanceVariables / sizeof kInstanceVariables[0] == 92, "92 instance variables");

// The getters that do nothing but read a float field as a real, and that field: compiled code
// reads these in place (BuiltinVariableEntry::realField). Offsets of the instance's own fields.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define REAL_FIELD(Name, field)                                                                              \
    { GV_##Name, static_cast<int32_t>(offsetof(CInstance, field)) }
const struct {
    BuiltinVariableGetter getter;
    int32_t offset;
} kRealFields[] = {
    REAL_FIELD(X, i_x),
    REAL_FIELD(Y, i_y),
    REAL_FIELD(Xprevious, i_xprevious),
    REAL_FIELD(Yprevious, i_yprevious),
    REAL_FIELD(Xstart, i_xstart),
    REAL_FIELD(Ystart, i_ystart),
    REAL_FIELD(Hspeed, i_hspeed),
    REAL_FIELD(Vspeed, i_vspeed),
    REAL_FIELD(Direction, i_direction),
    REAL_FIELD(Speed, i_speed),
    REAL_FIELD(Friction, i_friction),
    REAL_FIELD(Gravity, i_gravity),
    REAL_FIELD(GravityDirection, i_gravitydir),
    REAL_FIELD(Depth, i_depth),
    REAL_FIELD(ImageXscale, i_imagescalex),
    REAL_FIELD(ImageYscale, i_imagescaley),
    REAL_FIELD(ImageAngle, i_imageangle),
    REAL_FIELD(ImageAlpha, i_imagealpha),
    REAL_FIELD(ImageSpeed, i_imagespeed),
};
#undef REAL_FIELD
#pragma GCC diagnostic pop

} // namespace

void Variable_BuiltIn_RegisterInstanceVars() {
    for (const BuiltinRow& row : kInstanceVariables) {
        BuiltinVariable_Register(row.name, row.getter, row.setter);
        const int32_t index = BuiltinVariable_FindIndex(row.name);
        for (const auto& real : kRealFields) {
            if (real.getter != row.getter || index < 0 || g_BuiltinVariables[index].getter != row.getter)
                continue;
            BuiltinVariable_SetRealField(index, real.offset);
        }
    }
}

void Variable_BuiltIn_Init() {
    Variable_BuiltIn_ResetGameGlobals();
    BuiltinVariable_Init();
    Variable_BuiltIn_RegisterInstanceVars();
    Variable_BuiltIn_RegisterGlobals();
    Variable_BuiltIn_ApplyProvided();
}
