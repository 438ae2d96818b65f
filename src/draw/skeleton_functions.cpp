#include "draw/skeleton_functions.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "base/console.h"
#include "gfx/skeleton_instance.h"
#include "gfx/skeleton_skin.h"
#include "gfx/skeleton_sprite.h"
#include "gfx/sprite.h"
#include "io/ds_list.h"
#include "runtime/arguments.h"
#include "runtime/array.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/object_base.h"
#include "runtime/ref_type.h"
#include "runtime/value.h"
#include "world/instance.h"
#include "world/instance_targets.h"

#define SKELETON_BUILTIN(name)                                                                               \
    void name(RValue& result, [[maybe_unused]] BRObjectBase* self, [[maybe_unused]] BRObjectBase* other,     \
              [[maybe_unused]] int32_t argc, [[maybe_unused]] RValue* args)

namespace {

// ---- Values ----

void SetArray(RValue& out, RValueArray* array) {
    RValue_Release(&out);
    out.flags = 0;
    out.kind = VALUE_ARRAY;
    out.pArray = array;
}

RValueArray* NewArray(RValue& out, size_t count) {
    RValueArray* array = Array_Create();
    Array_SetLength(array, static_cast<int32_t>(count));
    for (size_t i = 0; i < count; ++i) RValue_InitUndefined(&array->items[i]);
    SetArray(out, array);
    return array;
}

void SetRealArray(RValue& out, const std::vector<double>& values) {
    RValueArray* array = NewArray(out, values.size());
    for (size_t i = 0; i < values.size(); ++i) RValue_InitReal(&array->items[i], values[i]);
}

// "A string value without text": what the string getters give an instance without skeleton state.
void SetNoText(RValue& out) {
    RValue_Release(&out);
    RValue_SetString(&out, nullptr);
}

void SetText(RValue& out, const std::string& text) {
    RValue_Release(&out);
    RValue_SetString(&out, text.c_str());
}

void DebugOutput(const char* format, const char* a, const char* b = "") {
    if (g_pDebugConsole) g_pDebugConsole->Output(format, a, b);
}

// ---- The calling instance's skeleton state ----

struct InstanceSkeleton {
    CInstance* instance = nullptr;
    CSkeletonInstance* skeleton = nullptr;
    explicit operator bool() const { return skeleton != nullptr; }
};

// The caller as an instance ("%s() must be called in an instance context" otherwise) and its own
// skeleton state (none when its sprite is not a skeleton sprite). The result is set to the
// built-in's default first, which is what it gives without state.
InstanceSkeleton CallerSkeleton(BRObjectBase* self, RValue& result, double defaultValue) {
    RValue_AssignReal(&result, defaultValue);
    BRObjectBase* caller = RequireInstanceContext(self);
    if (!caller) return {};
    auto* instance = static_cast<CInstance*>(caller);
    return {instance, instance->GetSkeleton()};
}

// The same with no default written (string, array and undefined results set their own).
InstanceSkeleton CallerSkeleton(BRObjectBase* self) {
    BRObjectBase* caller = RequireInstanceContext(self);
    if (!caller) return {};
    auto* instance = static_cast<CInstance*>(caller);
    return {instance, instance->GetSkeleton()};
}

// An animation started at once on track 0 restarts the instance's frames. A name the skeleton
// does not have started nothing: the frames go on.
void RestartFrames(const InstanceSkeleton& s, const char* name) {
    if (s.skeleton->GetTrackAnimationName(0) != name) return;
    s.instance->i_imageindex = 0;
    s.instance->i_imagewrapoffset = 0;
    s.skeleton->SetTrackFrame(0, 0);
}

// Frames of the track's animation at the game's speed: (int)(fps x duration + 0.5) with the fps
// truncated, 0 for an empty track. The duration comes from the track itself (through the sprite's
// frames), so a track mixing out to nothing gives 0 without a missing-animation warning.
int32_t TrackFrameCount(const InstanceSkeleton& s, int32_t track) {
    const CSprite* sprite = Sprite_Get(s.instance->i_spriteindex);
    const double spf = Skeleton_SecondsPerFrame(sprite);
    if (spf <= 0) {
        const std::string name = s.skeleton->GetTrackAnimationName(track);
        return name.empty() ? 0 : s.skeleton->GetAnimationFrames(name.c_str());
    }
    const double seconds = s.skeleton->GetTrackDurationFrames(sprite, track) * spf;
    return static_cast<int32_t>(static_cast<int32_t>(Skeleton_GameFps()) * seconds + 0.5);
}

bool ArgIsMinusOne(const RValue& v) {
    switch (v.kind & KIND_MASK) {
    case VALUE_REAL:
        return v.val == -1.0;
    case VALUE_INT32:
        return v.v32 == -1;
    case VALUE_INT64:
        return v.v64 == -1;
    default:
        return false;
    }
}

// ---- Arguments naming data structures and skeleton sprites ----

// The list argument, or -1 after "Data structure with index does not exist.".
int32_t ListArg(const RValue* args, int i) {
    const int32_t list = Arg_GetInt32(args, i);
    if (DsList_Exists(list)) return list;
    ReportRuntimeError("Data structure with index does not exist.");
    return -1;
}

// The skeleton data of the sprite argument, or null after "<error>: Sprite is not a Skeleton".
const CSkeletonSprite* SkeletonSpriteArg(const RValue* args, int i, const char* errorName) {
    const CSprite* sprite = Sprite_Get(static_cast<int32_t>(RefArg_Check(args, i, REFTYPE_SPRITE, true)));
    if (sprite && sprite->type == SPRITE_TYPE_SKELETON && sprite->skeleton) return sprite->skeleton;
    ReportRuntimeError("%s: Sprite is not a Skeleton", errorName);
    return nullptr;
}

// The four name lists: sprite and list checked, then the names appended; the result is -1.
template <void (CSkeletonSprite::*list)(int32_t) const>
void ListNames(RValue& result, const RValue* args, const char* errorName) {
    RValue_AssignReal(&result, -1);
    const CSkeletonSprite* skeleton = SkeletonSpriteArg(args, 0, errorName);
    if (!skeleton) return;
    const int32_t id = ListArg(args, 1);
    if (id >= 0) (skeleton->*list)(id);
}

} // namespace

// ---- Animations and tracks ----

SKELETON_BUILTIN(F_SkeletonAnimationSet) {
    const InstanceSkeleton s = CallerSkeleton(self, result, 0);
    if (!s) return;
    const bool loop = argc < 2 || Arg_GetBool(args, 1);
    const char* name = Arg_GetString(args, 0);
    if (!s.skeleton->SetAnimation(name, loop, s.instance)) RestartFrames(s, name);
    RValue_AssignReal(&result, 1);
}

SKELETON_BUILTIN(F_SkeletonAnimationSetExt) {
    const InstanceSkeleton s = CallerSkeleton(self, result, -1);
    if (!s) return;
    const int32_t track = Arg_GetInt32(args, 1);
    const bool loop = argc < 3 || Arg_GetBool(args, 2);
    const char* name = Arg_GetString(args, 0);
    const bool mixes = s.skeleton->SetAnimationExt(name, track, loop, s.instance);
    if (track == 0 && !mixes) RestartFrames(s, name);
    RValue_AssignReal(&result, 1);
}

SKELETON_BUILTIN(F_SkeletonAnimationGet) {
    const InstanceSkeleton s = CallerSkeleton(self);
    if (!s) return SetNoText(result);
    SetText(result, s.skeleton->GetTrackAnimationName(argc >= 1 ? Arg_GetInt32(args, 0) : 0));
}

SKELETON_BUILTIN(F_SkeletonAnimationMix) {
    const InstanceSkeleton s = CallerSkeleton(self, result, -1);
    if (!s) return;
    s.skeleton->SetMix(Arg_GetString(args, 0), Arg_GetString(args, 1), Arg_GetFloat(args, 2));
    RValue_AssignReal(&result, 1);
}

SKELETON_BUILTIN(F_SkeletonAnimationClear) {
    const InstanceSkeleton s = CallerSkeleton(self, result, 0);
    if (!s) return;
    s.skeleton->ClearTrack(Arg_GetInt32(args, 0), argc >= 2 && Arg_GetBool(args, 1),
                           argc >= 3 ? Arg_GetFloat(args, 2) : 0.0f);
}

SKELETON_BUILTIN(F_SkeletonAnimationGetDuration) {
    const InstanceSkeleton s = CallerSkeleton(self, result, 0);
    if (s) RValue_AssignReal(&result, s.skeleton->GetAnimationDuration(Arg_GetString(args, 0)));
}

SKELETON_BUILTIN(F_SkeletonAnimationGetFrames) {
    const InstanceSkeleton s = CallerSkeleton(self, result, 0);
    if (s) RValue_AssignReal(&result, s.skeleton->GetAnimationFrames(Arg_GetString(args, 0)));
}

SKELETON_BUILTIN(F_SkeletonAnimationSetFrame) {
    const InstanceSkeleton s = CallerSkeleton(self, result, 0);
    if (s) s.skeleton->SetTrackFrame(Arg_GetInt32(args, 0), Arg_GetFloat(args, 1));
}

SKELETON_BUILTIN(F_SkeletonAnimationSetPosition) {
    const InstanceSkeleton s = CallerSkeleton(self, result, 0);
    if (!s) return;
    const int32_t track = Arg_GetInt32(args, 0);
    const int32_t count = TrackFrameCount(s, track);
    if (count <= 0) return;
    const double position = Arg_GetReal(args, 1);
    double fraction = position - std::trunc(position);
    if (fraction < 0) fraction += 1;
    double frame = std::trunc(count * fraction);
    if (!(frame >= 0)) frame = 0; // NaN too
    if (frame > count - 1) frame = count - 1;
    s.skeleton->SetTrackFrame(track, static_cast<float>(frame));
}

SKELETON_BUILTIN(F_SkeletonAnimationGetFrame) {
    const InstanceSkeleton s = CallerSkeleton(self, result, -1);
    if (!s) return;
    s.skeleton->UpdateForInstance(s.instance);
    RValue_AssignReal(&result, s.skeleton->GetTrackFrame(Arg_GetInt32(args, 0)));
}

SKELETON_BUILTIN(F_SkeletonAnimationGetPosition) {
    const InstanceSkeleton s = CallerSkeleton(self, result, -1);
    if (!s) return;
    s.skeleton->UpdateForInstance(s.instance);
    const int32_t track = Arg_GetInt32(args, 0);
    const int32_t count = TrackFrameCount(s, track);
    if (count <= 0) return;
    const double position = std::floor(double(s.skeleton->GetTrackFrame(track))) / count;
    RValue_AssignReal(&result, position < 0 ? 0 : position > 1 ? 1 : position);
}

SKELETON_BUILTIN(F_SkeletonAnimationIsFinished) {
    RValue_AssignBool(&result, false);
    const InstanceSkeleton s = CallerSkeleton(self);
    if (!s) return;
    s.skeleton->UpdateForInstance(s.instance);
    RValue_AssignBool(&result, s.skeleton->IsTrackFinished(Arg_GetInt32(args, 0)));
}

SKELETON_BUILTIN(F_SkeletonAnimationIsLooping) {
    RValue_AssignBool(&result, false);
    const InstanceSkeleton s = CallerSkeleton(self);
    if (s) RValue_AssignBool(&result, s.skeleton->IsTrackLooping(Arg_GetInt32(args, 0)));
}

SKELETON_BUILTIN(F_SkeletonAnimationGetEventFrames) {
    SetRealArray(result, {-1});
    const InstanceSkeleton s = CallerSkeleton(self);
    if (!s) return;
    const std::vector<float> frames =
        s.skeleton->GetEventFrames(Arg_GetString(args, 0), Arg_GetString(args, 1));
    if (!frames.empty()) SetRealArray(result, std::vector<double>(frames.begin(), frames.end()));
}

// ---- Skins ----

SKELETON_BUILTIN(F_SkeletonSkinSet) {
    const InstanceSkeleton s = CallerSkeleton(self, result, -1);
    if (!s) return;
    const RValue& value = args[0];
    if ((value.kind & KIND_MASK) == VALUE_OBJECT) {
        // A skin made by skeleton_skin_create becomes the skin; the state holds a count on it.
        if (value.pObj && value.pObj->m_objectKind == OBJECT_KIND_SKELETON_SKIN)
            s.skeleton->SetSkinObject(static_cast<CSkeletonSkin*>(value.pObj));
        return;
    }
    s.skeleton->SetSkinByName(Arg_GetString(args, 0));
    RValue_AssignReal(&result, 1);
}

SKELETON_BUILTIN(F_SkeletonSkinCreate) {
    RValue_AssignUndefined(&result);
    const InstanceSkeleton s = CallerSkeleton(self);
    if (!s) return;
    const std::string name = Arg_GetString(args, 0);
    const RValue& list = args[1];
    if ((list.kind & KIND_MASK) != VALUE_ARRAY || !list.pArray) {
        ReportRuntimeError("skeleton_skin_create argument 2 incorrect type (%s) expecting an Array",
                           RValue_KindName(&list));
        return;
    }
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.pArray->length; ++i) {
        const RValue& item = list.pArray->items[i];
        if ((item.kind & KIND_MASK) != VALUE_STRING) {
            ReportRuntimeError(
                "skeleton_skin_create argument 2 [array element %d] incorrect type (%s) expecting "
                "a String",
                i, RValue_KindName(&item));
            continue;
        }
        const char* text = RValue_GetCString(&item);
        names.emplace_back(text ? text : "");
    }
    std::vector<const char*> texts;
    for (const std::string& n : names) texts.push_back(n.c_str());
    CSkeletonSkin* skin =
        s.skeleton->CreateSkin(name.c_str(), texts.data(), static_cast<int32_t>(texts.size()));
    if (skin) RValue_AssignObject(&result, skin);
}

SKELETON_BUILTIN(F_SkeletonSkinGet) {
    const InstanceSkeleton s = CallerSkeleton(self);
    if (!s) return SetNoText(result);
    SetText(result, s.skeleton->GetSkinName());
}

// ---- Attachments ----

namespace {

// Attachment creation: a missing sprite, a negative frame or one past the sprite's frames makes
// nothing (the wrapper would read a frame entry the sprite does not have); only bitmap frames
// serve.
void CreateAttachment(RValue& result, BRObjectBase* self, const RValue* args, bool withColour, bool replace) {
    const InstanceSkeleton s = CallerSkeleton(self, result, -1);
    if (!s) return;
    const CSprite* sprite = Sprite_Get(static_cast<int32_t>(RefArg_Check(args, 1, REFTYPE_SPRITE, true)));
    const int32_t frame = Arg_GetInt32(args, 2);
    if (!sprite || frame < 0) return;
    if (sprite->type != SPRITE_TYPE_BITMAP) {
        DebugOutput("ERROR: Sprite '%s' is not valid for use as an attachment (must be a bitmap)\n",
                    sprite->name ? sprite->name : "");
        return;
    }
    if (frame >= sprite->frameCount) return;
    const int32_t colour = withColour ? Arg_GetInt32(args, 8) : 0xFFFFFF;
    const float alpha = withColour ? Arg_GetFloat(args, 9) : 1.0f;
    if (s.skeleton->CreateAttachmentFromSprite(
            Arg_GetString(args, 0), sprite, frame, Arg_GetFloat(args, 3), Arg_GetFloat(args, 4),
            Arg_GetFloat(args, 5), Arg_GetFloat(args, 6), Arg_GetFloat(args, 7), colour, alpha, replace))
        RValue_AssignReal(&result, 1);
}

} // namespace

SKELETON_BUILTIN(F_SkeletonAttachmentSet) {
    const InstanceSkeleton s = CallerSkeleton(self, result, -1);
    if (!s) return;
    const char* slot = Arg_GetString(args, 0);
    const RValue& value = args[1];
    if ((value.kind & KIND_MASK) == VALUE_STRING) {
        s.skeleton->SetAttachment(slot, Arg_GetString(args, 1), false);
    } else if (ArgIsMinusOne(value)) {
        s.skeleton->SetAttachment(slot, nullptr, false);
    } else {
        // A sprite: its frame 0 as an attachment named after it, made on first use and reused.
        const CSprite* sprite = Sprite_Get(static_cast<int32_t>(RefArg_Check(args, 1, REFTYPE_SPRITE, true)));
        if (!sprite || !sprite->name) return;
        if (!s.skeleton->FindAttachment(nullptr, sprite->name, true) &&
            !s.skeleton->CreateAttachmentFromSprite(sprite->name, sprite, 0, float(sprite->xOrigin),
                                                    float(sprite->yOrigin), 1, 1, 0, 0xFFFFFF, 1, false))
            return;
        s.skeleton->SetAttachment(slot, sprite->name, false);
    }
    RValue_AssignReal(&result, 1);
}

SKELETON_BUILTIN(F_SkeletonAttachmentCreate) {
    CreateAttachment(result, self, args, false, false);
}

SKELETON_BUILTIN(F_SkeletonAttachmentCreateColour) {
    CreateAttachment(result, self, args, true, false);
}

SKELETON_BUILTIN(F_SkeletonAttachmentReplace) {
    CreateAttachment(result, self, args, false, true);
}

SKELETON_BUILTIN(F_SkeletonAttachmentReplaceColour) {
    CreateAttachment(result, self, args, true, true);
}

SKELETON_BUILTIN(F_SkeletonAttachmentGet) {
    const InstanceSkeleton s = CallerSkeleton(self);
    if (!s) return SetNoText(result);
    SetText(result, s.skeleton->GetAttachmentName(Arg_GetString(args, 0)));
}

SKELETON_BUILTIN(F_SkeletonAttachmentDestroy) {
    RValue_AssignUndefined(&result);
    const InstanceSkeleton s = CallerSkeleton(self);
    if (!s) return;
    const char* name = Arg_GetString(args, 0);
    if (!s.skeleton->DestroyAttachment(name))
        DebugOutput("skeleton_attachment_destroy: Attempted to destroy non-existant attachment '%s'\n", name);
}

SKELETON_BUILTIN(F_SkeletonAttachmentExists) {
    RValue_AssignUndefined(&result);
    const InstanceSkeleton s = CallerSkeleton(self);
    if (s)
        RValue_AssignBool(&result,
                          s.skeleton->FindAttachment(nullptr, Arg_GetString(args, 0), true) != nullptr);
}

SKELETON_BUILTIN(F_SkeletonCollisionDrawSet) {
    const InstanceSkeleton s = CallerSkeleton(self, result, -1);
    if (!s) return;
    s.skeleton->m_drawCollision = Arg_GetBool(args, 0);
    RValue_AssignReal(&result, 1);
}

// ---- Bones ----

SKELETON_BUILTIN(F_SkeletonBoneDataGet) {
    const InstanceSkeleton s = CallerSkeleton(self, result, -1);
    if (s) RValue_AssignReal(&result, s.skeleton->GetBoneData(Arg_GetString(args, 0), Arg_GetInt32(args, 1)));
}

SKELETON_BUILTIN(F_SkeletonBoneDataSet) {
    const InstanceSkeleton s = CallerSkeleton(self, result, -1);
    if (s) RValue_AssignReal(&result, s.skeleton->SetBoneData(Arg_GetString(args, 0), Arg_GetInt32(args, 1)));
}

namespace {

// A bone's state read into or set from a map, the caller's pose placed at its position and angle.
template <typename Transfer>
void BoneState(RValue& result, BRObjectBase* self, RValue* args, Transfer transfer) {
    const InstanceSkeleton s = CallerSkeleton(self, result, -1);
    if (!s) return;
    const CInstance& i = *s.instance;
    RValue_AssignReal(&result, (s.skeleton->*transfer)(i.i_x, i.i_y, i.i_imageangle, Arg_GetString(args, 0),
                                                       Arg_GetInt32(args, 1)));
}

} // namespace

SKELETON_BUILTIN(F_SkeletonBoneStateGet) {
    BoneState(result, self, args, &CSkeletonInstance::GetBoneState);
}

SKELETON_BUILTIN(F_SkeletonBoneStateSet) {
    BoneState(result, self, args, &CSkeletonInstance::SetBoneState);
}

// ---- Slots and bounds ----

SKELETON_BUILTIN(F_SkeletonSlotColourSet) {
    const InstanceSkeleton s = CallerSkeleton(self, result, -1);
    if (!s) return;
    const char* slot = Arg_GetString(args, 0);
    s.skeleton->SetSlotColour(slot, Arg_GetInt32(args, 1));
    s.skeleton->SetSlotAlpha(slot, Arg_GetFloat(args, 2));
    RValue_AssignReal(&result, 1);
}

SKELETON_BUILTIN(F_SkeletonSlotColourGet) {
    const InstanceSkeleton s = CallerSkeleton(self, result, -1);
    // Unsigned: an opaque colour reads 4278190080 and more, a missing slot 4294967295.
    if (s)
        RValue_AssignReal(&result, static_cast<uint32_t>(s.skeleton->GetSlotColour(Arg_GetString(args, 0))));
}

SKELETON_BUILTIN(F_SkeletonSlotAlphaGet) {
    const InstanceSkeleton s = CallerSkeleton(self, result, -1);
    if (s) RValue_AssignReal(&result, s.skeleton->GetSlotAlpha(Arg_GetString(args, 0)));
}

SKELETON_BUILTIN(F_SkeletonSlotDataInstance) {
    RValue_AssignReal(&result, -1);
    // Without a calling instance there is nothing to list: -1 at once, no context error.
    if (!self || self->m_objectKind != OBJECT_KIND_INSTANCE) return;
    CSkeletonInstance* skeleton = static_cast<CInstance*>(self)->GetSkeleton();
    if (!skeleton) return;
    const int32_t list = ListArg(args, 0);
    if (list < 0) return;
    skeleton->ListSlotState(list);
    RValue_AssignReal(&result, 1);
}

SKELETON_BUILTIN(F_SkeletonFindSlot) {
    // The slots reach the caller through the list; the result is an empty array.
    NewArray(result, 0);
    const InstanceSkeleton s = CallerSkeleton(self);
    if (!s) return;
    const int32_t list = ListArg(args, 2);
    CSprite* sprite = Sprite_Get(s.instance->i_spriteindex);
    if (list < 0 || !sprite || !sprite->skeleton) return;
    CInstance& i = *s.instance;
    // The image index wrapped into track 0's frames; the room point into the skeleton's space
    // (its origin at the instance, turned back by the image angle the drawing turns it by).
    float frame = i.GetImageIndex();
    const float frames = s.skeleton->GetTrackDurationFrames(sprite, 0);
    if (frames > 0) {
        frame = std::fmod(frame, frames);
        if (frame < 0) frame += frames;
    }
    const double dx = Arg_GetReal(args, 0) - i.i_x, dy = Arg_GetReal(args, 1) - i.i_y;
    const double t = -i.i_imageangle * std::numbers::pi / 180.0, c = std::cos(t), sn = std::sin(t);
    sprite->skeleton->FindSlotsAtPoint(&i, nullptr, nullptr, frame, i.i_imagescalex, i.i_imagescaley,
                                       i.i_imageangle, static_cast<float>(c * dx + sn * dy),
                                       static_cast<float>(-sn * dx + c * dy), list);
}

SKELETON_BUILTIN(F_SkeletonGetMinMax) {
    const InstanceSkeleton s = CallerSkeleton(self);
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (s && s.skeleton->GetMinMax(&minX, &minY, &maxX, &maxY)) {
        const double x = s.instance->i_x, y = s.instance->i_y;
        SetRealArray(result, {minX + x, minY + y, maxX + x, maxY + y});
    } else {
        SetRealArray(result, {0, 0, 0, 0});
    }
}

SKELETON_BUILTIN(F_SkeletonGetNumBounds) {
    const InstanceSkeleton s = CallerSkeleton(self, result, 0);
    if (s) RValue_AssignReal(&result, s.skeleton->GetNumBounds());
}

SKELETON_BUILTIN(F_SkeletonGetBounds) {
    const InstanceSkeleton s = CallerSkeleton(self);
    std::string name;
    std::vector<float> points;
    if (!s || !s.skeleton->GetBounds(Arg_GetInt32(args, 0), &name, &points)) {
        RValueArray* array = NewArray(result, 2);
        RValue_InitReal(&array->items[0], 0);
        RValue_SetString(&array->items[1], "");
        return;
    }
    const size_t count = points.size() / 2;
    RValueArray* array = NewArray(result, 2 + count * 2);
    RValue_InitReal(&array->items[0], static_cast<double>(count));
    RValue_SetString(&array->items[1], name.c_str());
    const double x = s.instance->i_x, y = s.instance->i_y;
    for (size_t p = 0; p < count; ++p) {
        RValue_InitReal(&array->items[2 + p * 2], points[p * 2] + x);
        RValue_InitReal(&array->items[3 + p * 2], points[p * 2 + 1] + y);
    }
}

// ---- Drawing ----

namespace {

// The skeleton sprite of the argument, or null (nothing is drawn).
const CSprite* DrawnSkeletonSprite(const RValue* args, int i) {
    const CSprite* sprite = Sprite_Get(static_cast<int32_t>(RefArg_Check(args, i, REFTYPE_SPRITE, true)));
    return sprite && sprite->type == SPRITE_TYPE_SKELETON && sprite->skeleton ? sprite : nullptr;
}

// The caller, whose own state is drawn, when it is an instance showing this sprite; any other
// caller or sprite draws a temporary.
BRObjectBase* OwnStateCaller(BRObjectBase* self, const CSprite* sprite) {
    return self && self->m_objectKind == OBJECT_KIND_INSTANCE &&
                   static_cast<CInstance*>(self)->i_spriteindex == sprite->index
               ? self
               : nullptr;
}

} // namespace

SKELETON_BUILTIN(F_DrawSkeleton) {
    RValue_AssignReal(&result, -1);
    const CSprite* sprite = DrawnSkeletonSprite(args, 0);
    if (!sprite) return;
    sprite->skeleton->DrawAnimation(Arg_GetString(args, 1), Arg_GetString(args, 2), Arg_GetFloat(args, 3),
                                    Arg_GetFloat(args, 4), Arg_GetFloat(args, 5), Arg_GetFloat(args, 6),
                                    Arg_GetFloat(args, 7), Arg_GetFloat(args, 8), Arg_GetInt32(args, 9),
                                    Arg_GetFloat(args, 10), OwnStateCaller(self, sprite), sprite);
}

SKELETON_BUILTIN(F_DrawSkeletonTime) {
    RValue_AssignReal(&result, -1);
    const CSprite* sprite = DrawnSkeletonSprite(args, 0);
    if (!sprite) return;
    sprite->skeleton->DrawAtTime(Arg_GetString(args, 1), Arg_GetString(args, 2), Arg_GetFloat(args, 3),
                                 Arg_GetFloat(args, 4), Arg_GetFloat(args, 5), Arg_GetFloat(args, 6),
                                 Arg_GetFloat(args, 7), Arg_GetFloat(args, 8), Arg_GetInt32(args, 9),
                                 Arg_GetFloat(args, 10), OwnStateCaller(self, sprite));
}

SKELETON_BUILTIN(F_DrawSkeletonInstance) {
    RValue_AssignReal(&result, -1);
    const RValue& target = args[0];
    CInstance* instance = nullptr;
    int32_t id = -1;
    if ((target.kind & KIND_MASK) == VALUE_OBJECT) {
        if (target.pObj && target.pObj->m_objectKind == OBJECT_KIND_INSTANCE) {
            instance = static_cast<CInstance*>(target.pObj);
            id = instance->id;
        }
    } else {
        id = Arg_GetInt32(args, 0);
        instance = Instance_FindLive(id);
    }
    if (!instance) {
        if (g_pDebugConsole)
            g_pDebugConsole->Output("skeleton_draw_instance: could not find specified instance %d\n", id);
        return;
    }
    CSkeletonInstance* skeleton = instance->GetSkeleton();
    const CSprite* sprite = Sprite_Get(instance->i_spriteindex);
    if (!skeleton || !sprite || !sprite->skeleton) {
        if (g_pDebugConsole)
            g_pDebugConsole->Output(
                "skeleton_draw_instance: specified instance %d does not have skeleton data\n", id);
        return;
    }
    sprite->skeleton->DrawInstanceCopy(skeleton, Arg_GetString(args, 1), Arg_GetString(args, 2),
                                       Arg_GetFloat(args, 3), Arg_GetFloat(args, 4), Arg_GetFloat(args, 5),
                                       Arg_GetFloat(args, 6), Arg_GetFloat(args, 7), Arg_GetFloat(args, 8),
                                       Arg_GetInt32(args, 9), Arg_GetFloat(args, 10));
}

SKELETON_BUILTIN(F_DrawSkeletonCollision) {
    RValue_AssignReal(&result, -1);
    const CSprite* sprite = DrawnSkeletonSprite(args, 0);
    if (!sprite) return;
    // The bounds are drawn in the draw colour: the colour argument is read by nothing.
    sprite->skeleton->DrawCollision(Arg_GetString(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3),
                                    Arg_GetFloat(args, 4), Arg_GetFloat(args, 5), Arg_GetFloat(args, 6),
                                    Arg_GetFloat(args, 7), sprite);
}

// ---- A skeleton sprite's data ----

SKELETON_BUILTIN(F_SkeletonAnimationList) {
    ListNames<&CSkeletonSprite::ListAnimations>(result, args, "skeleton_animation_list");
}

SKELETON_BUILTIN(F_SkeletonSkinList) {
    ListNames<&CSkeletonSprite::ListSkins>(result, args, "skeleton_skin_list");
}

SKELETON_BUILTIN(F_SkeletonBoneList) {
    ListNames<&CSkeletonSprite::ListBones>(result, args, "skeleton_bone_list");
}

SKELETON_BUILTIN(F_SkeletonSlotList) {
    ListNames<&CSkeletonSprite::ListSlots>(result, args, "skeleton_slot_list");
}

SKELETON_BUILTIN(F_SkeletonSlotData) {
    RValue_AssignReal(&result, -1);
    const CSkeletonSprite* skeleton = SkeletonSpriteArg(args, 0, "skeleton_slot_map");
    if (!skeleton) return;
    const int32_t list = ListArg(args, 1);
    if (list < 0) return;
    skeleton->ListSlotData(list);
    RValue_AssignReal(&result, 1);
}
