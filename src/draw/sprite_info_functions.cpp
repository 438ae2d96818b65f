#include "draw/sprite_info_functions.h"

#include <cmath>
#include <string>
#include <vector>

#include "gfx/nine_slice.h"
#include "gfx/skeleton_sprite.h"
#include "gfx/sprite.h"
#include "gfx/sprite_hull.h"
#include "gfx/texture_pages.h"
#include "gfx/tpage_entry.h"
#include "platform/skeleton/animation.h"
#include "platform/skeleton/skeleton_data.h"
#include "platform/skeleton/skin.h"
#include "runtime/arguments.h"
#include "runtime/array.h"
#include "runtime/error_report.h"
#include "runtime/object_base.h"
#include "runtime/object_table.h"
#include "runtime/ref_type.h"
#include "runtime/variable_names.h"
#include "world/instance.h"

namespace {

// ---- Values ----

void SetArray(RValue* out, RValueArray* array) {
    RValue_Release(out);
    out->flags = 0;
    out->kind = VALUE_ARRAY;
    out->pArray = array;
}

// An array of `count` reals in `out`.
void SetReals(RValue* out, const float* values, size_t count) {
    RValueArray* array = Array_Create();
    Array_SetLength(array, static_cast<int32_t>(count));
    for (size_t i = 0; i < count; ++i) RValue_InitReal(&array->items[i], values[i]);
    SetArray(out, array);
}

BRObjectBase* NewStruct(RValue* out) {
    BRObjectBase* o = BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT);
    RValue_Release(out);
    RValue_InitUndefined(out);
    RValue_AssignObject(out, o);
    SetupStructObject(out);
    return o;
}

// An array of `count` elements for a list member, filled by the caller; an empty list is the
// number 0 -> null then.
RValueArray* NewListArray(RValue* out, size_t count) {
    if (count == 0) {
        RValue_AssignReal(out, 0);
        return nullptr;
    }
    RValueArray* array = Array_Create();
    Array_SetLength(array, static_cast<int32_t>(count));
    for (size_t i = 0; i < count; ++i) RValue_InitUndefined(&array->items[i]);
    SetArray(out, array);
    return array;
}

// ---- sprite_get_info's members, their ids looked up once per run ----

enum Member : int32_t {
    kWidth,
    kHeight,
    kXOffset,
    kYOffset,
    kTransparent,
    kSmooth,
    kPreload,
    kType,
    kBBoxLeft,
    kBBoxTop,
    kBBoxRight,
    kBBoxBottom,
    kName,
    kNumSubimages,
    kFrameSpeed,
    kFrameType,
    kUseMask,
    kRotatedBounds,
    kNumMasks,
    kFrames,
    kNumAtlas,
    kAtlasTextures,
    kPremultiplied,
    kAnimationNames,
    kSkinNames,
    kBones,
    kSlots,
    kNineSlice,
    kMessages,
    kFrameInfo,
    // frame structs
    kX,
    kY,
    kW,
    kH,
    kXOffsetFrame,
    kYOffsetFrame,
    kCropWidth,
    kCropHeight,
    kOriginalWidth,
    kOriginalHeight,
    kTexture,
    // bone structs
    kParent,
    kIndex,
    kLength,
    kRotation,
    kScaleX,
    kScaleY,
    kShearX,
    kShearY,
    kTransformMode,
    // slot structs
    kBone,
    kAttachment,
    kRed,
    kGreen,
    kBlue,
    kAlpha,
    kBlendMode,
    kDarkRed,
    kDarkGreen,
    kDarkBlue,
    kDarkAlpha,
    kAttachments,
    // nine-slice structs
    kEnabled,
    kLeft,
    kTop,
    kRight,
    kBottom,
    kTileMode,
    kMemberCount
};

KeptVariableId g_MemberIds[kMemberCount] = {
    KeptVariableId("width"),
    KeptVariableId("height"),
    KeptVariableId("xoffset"),
    KeptVariableId("yoffset"),
    KeptVariableId("transparent"),
    KeptVariableId("smooth"),
    KeptVariableId("preload"),
    KeptVariableId("type"),
    KeptVariableId("bbox_left"),
    KeptVariableId("bbox_top"),
    KeptVariableId("bbox_right"),
    KeptVariableId("bbox_bottom"),
    KeptVariableId("name"),
    KeptVariableId("num_subimages"),
    KeptVariableId("frame_speed"),
    KeptVariableId("frame_type"),
    KeptVariableId("use_mask"),
    KeptVariableId("rotated_bounds"),
    KeptVariableId("num_masks"),
    KeptVariableId("frames"),
    KeptVariableId("num_atlas"),
    KeptVariableId("atlas_textures"),
    KeptVariableId("premultiplied"),
    KeptVariableId("animation_names"),
    KeptVariableId("skin_names"),
    KeptVariableId("bones"),
    KeptVariableId("slots"),
    KeptVariableId("nineslice"),
    KeptVariableId("messages"),
    KeptVariableId("frame_info"),
    KeptVariableId("x"),
    KeptVariableId("y"),
    KeptVariableId("w"),
    KeptVariableId("h"),
    KeptVariableId("x_offset"),
    KeptVariableId("y_offset"),
    KeptVariableId("crop_width"),
    KeptVariableId("crop_height"),
    KeptVariableId("original_width"),
    KeptVariableId("original_height"),
    KeptVariableId("texture"),
    KeptVariableId("parent"),
    KeptVariableId("index"),
    KeptVariableId("length"),
    KeptVariableId("rotation"),
    KeptVariableId("scale_x"),
    KeptVariableId("scale_y"),
    KeptVariableId("shear_x"),
    KeptVariableId("shear_y"),
    KeptVariableId("transform_mode"),
    KeptVariableId("bone"),
    KeptVariableId("attachment"),
    KeptVariableId("red"),
    KeptVariableId("green"),
    KeptVariableId("blue"),
    KeptVariableId("alpha"),
    KeptVariableId("blend_mode"),
    KeptVariableId("dark_red"),
    KeptVariableId("dark_green"),
    KeptVariableId("dark_blue"),
    KeptVariableId("dark_alpha"),
    KeptVariableId("attachments"),
    KeptVariableId("enabled"),
    KeptVariableId("left"),
    KeptVariableId("top"),
    KeptVariableId("right"),
    KeptVariableId("bottom"),
    KeptVariableId("tilemode"),
};

RValue* Slot(BRObjectBase* o, Member m) {
    return BRObjectBase_FindOrAddVar(o, g_MemberIds[m].Get());
}
void SetNumber(BRObjectBase* o, Member m, double value) {
    RValue_AssignReal(Slot(o, m), value);
}
void SetBool(BRObjectBase* o, Member m, bool value) {
    RValue_AssignBool(Slot(o, m), value);
}
void SetText(BRObjectBase* o, Member m, const char* text) {
    RValue_SetString(Slot(o, m), text);
}

void FillFrames(RValue* out, const CSprite& sprite) {
    RValueArray* array = NewListArray(out, sprite.frames.size());
    for (size_t i = sprite.frames.size(); i-- > 0;) {
        BRObjectBase* f = NewStruct(&array->items[i]);
        const TPageEntry* e = sprite.frames[i];
        if (!e) continue; // a frame without an entry gives an empty struct
        SetNumber(f, kX, e->sourceX);
        SetNumber(f, kY, e->sourceY);
        SetNumber(f, kW, e->sourceWidth);
        SetNumber(f, kH, e->sourceHeight);
        SetNumber(f, kXOffsetFrame, e->targetX);
        SetNumber(f, kYOffsetFrame, e->targetY);
        SetNumber(f, kCropWidth, e->targetWidth);
        SetNumber(f, kCropHeight, e->targetHeight);
        SetNumber(f, kOriginalWidth, e->boundingWidth);
        SetNumber(f, kOriginalHeight, e->boundingHeight);
        SetNumber(f, kTexture, e->page);
    }
}

void FillAtlas(BRObjectBase* o, const CSkeletonSprite& skeleton) {
    const int32_t pages = skeleton.GetAtlasPageCount();
    SetNumber(o, kNumAtlas, pages);
    RValueArray* textures = NewListArray(Slot(o, kAtlasTextures), size_t(pages > 0 ? pages : 0));
    for (int32_t i = pages; i-- > 0;) RValue_InitReal(&textures->items[i], skeleton.GetAtlasPageTextureId(i));
    SetBool(o, kPremultiplied, skeleton.IsPremultiplied());
}

template <typename List, typename Name>
void FillNames(RValue* out, const List& list, Name name) {
    RValueArray* array = NewListArray(out, list.size());
    for (size_t i = list.size(); i-- > 0;) RValue_SetString(&array->items[i], name(*list[i]).c_str());
}

// LEAST(platform): the kit keeps no shear or transform mode of a bone; they read as 0 (none,
// "normal") until it does.
void FillBones(RValue* out, const skel::SkeletonData& data) {
    RValueArray* array = NewListArray(out, data.bones.size());
    for (size_t i = data.bones.size(); i-- > 0;) {
        const skel::BoneData& b = *data.bones[i];
        BRObjectBase* s = NewStruct(&array->items[i]);
        if (b.parent)
            SetText(s, kParent, b.parent->name.c_str());
        else
            RValue_AssignUndefined(Slot(s, kParent));
        SetText(s, kName, b.name.c_str());
        SetNumber(s, kIndex, b.index);
        SetNumber(s, kLength, b.length);
        SetNumber(s, kX, b.x);
        SetNumber(s, kY, b.y);
        SetNumber(s, kRotation, b.rotation);
        SetNumber(s, kScaleX, b.scaleX);
        SetNumber(s, kScaleY, b.scaleY);
        SetNumber(s, kShearX, 0);
        SetNumber(s, kShearY, 0);
        SetNumber(s, kTransformMode, 0);
    }
}

void FillSlots(RValue* out, const CSkeletonSprite& skeleton) {
    const skel::SkeletonData& data = *skeleton.data;
    RValueArray* array = NewListArray(out, data.slots.size());
    for (size_t i = data.slots.size(); i-- > 0;) {
        const skel::SlotData& d = *data.slots[i];
        BRObjectBase* s = NewStruct(&array->items[i]);
        SetText(s, kName, d.name.c_str());
        SetNumber(s, kIndex, d.index);
        SetText(s, kBone, d.boneData ? d.boneData->name.c_str() : "(none)");
        SetText(s, kAttachment, d.attachmentName.c_str());
        SetNumber(s, kRed, d.color.r);
        SetNumber(s, kGreen, d.color.g);
        SetNumber(s, kBlue, d.color.b);
        SetNumber(s, kAlpha, d.color.a);
        SetNumber(s, kBlendMode, static_cast<int32_t>(d.blendMode));
        if (d.hasDarkColor) {
            SetNumber(s, kDarkRed, d.darkColor.r);
            SetNumber(s, kDarkGreen, d.darkColor.g);
            SetNumber(s, kDarkBlue, d.darkColor.b);
            SetNumber(s, kDarkAlpha, d.darkColor.a);
        }
        // Every skin's names for the slot, each once and sorted; an empty array for none.
        const std::vector<std::string> names = skeleton.GetSlotAttachmentNames(d.name.c_str());
        RValueArray* list = Array_Create();
        Array_SetLength(list, static_cast<int32_t>(names.size()));
        for (size_t n = names.size(); n-- > 0;) {
            RValue_InitUndefined(&list->items[n]);
            RValue_SetString(&list->items[n], names[n].c_str());
        }
        SetArray(Slot(s, kAttachments), list);
    }
}

// LEAST(draw): the nine-slice settings as a plain struct until the NineSlice struct of the
// nine-slice built-ins exists.
void FillNineSlice(RValue* out, const CNineSliceData& nine) {
    BRObjectBase* s = NewStruct(out);
    SetBool(s, kEnabled, nine.enabled);
    SetNumber(s, kLeft, nine.left);
    SetNumber(s, kTop, nine.top);
    SetNumber(s, kRight, nine.right);
    SetNumber(s, kBottom, nine.bottom);
    RValueArray* modes = Array_Create();
    Array_SetLength(modes, 5);
    for (int i = 0; i < 5; ++i) RValue_InitReal(&modes->items[i], nine.tileModes[i]);
    SetArray(Slot(s, kTileMode), modes);
}

// The sprite index of argument 0 within the table (an index past it is the reader's error, unless
// quiet) -> -1 after a reported argument error.
int32_t SpriteArg(const RValue* args, bool quietIndex) {
    return Arg_GetRefIndex(args, 0, REFTYPE_SPRITE, Sprite_Count(), nullptr, quietIndex);
}

// The sprite of argument 0 -> null after the reader's report or the given one for an empty slot.
const CSprite* SpriteToRead(const RValue* args, const char* missing) {
    const int32_t index = SpriteArg(args, false);
    if (index < 0) return nullptr;
    const CSprite* sprite = Sprite_Get(index);
    if (!sprite) ReportRuntimeErrorText(missing);
    return sprite;
}

} // namespace

void F_SpriteGetInfo(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    const int32_t index = SpriteArg(args, false);
    const CSprite* sprite = index >= 0 ? Sprite_Get(index) : nullptr;
    if (!sprite) return;
    BRObjectBase* o = NewStruct(&result);
    SetNumber(o, kWidth, sprite->width);
    SetNumber(o, kHeight, sprite->height);
    SetNumber(o, kXOffset, sprite->xOrigin);
    SetNumber(o, kYOffset, sprite->yOrigin);
    SetBool(o, kTransparent, sprite->transparent != 0);
    SetBool(o, kSmooth, sprite->smooth != 0);
    SetBool(o, kPreload, sprite->preload != 0);
    SetNumber(o, kType, sprite->type);
    SetNumber(o, kBBoxLeft, sprite->bboxLeft);
    SetNumber(o, kBBoxTop, sprite->bboxTop);
    SetNumber(o, kBBoxRight, sprite->bboxRight);
    SetNumber(o, kBBoxBottom, sprite->bboxBottom);
    SetText(o, kName, sprite->name ? sprite->name : "");
    const bool bitmap = sprite->type == SPRITE_TYPE_BITMAP;
    const bool noFirstEntry = bitmap && (sprite->frames.empty() || !sprite->frames[0]);
    SetNumber(o, kNumSubimages, noFirstEntry ? 0 : sprite->frameCount);
    // LEAST(sequence): a sprite's sequence is not read here yet (only texture-group styles make one,
    // with the sprite's own speed), so its speed comes from the sprite and its messages and frame
    // timing are left out.
    SetNumber(o, kFrameSpeed, sprite->playbackSpeed);
    SetNumber(o, kFrameType, sprite->playbackSpeedType);
    SetBool(o, kUseMask, sprite->collisionKind == SPRITE_COLLISION_PRECISE);
    SetBool(o, kRotatedBounds, sprite->collisionKind == SPRITE_COLLISION_ROTATED);
    SetNumber(o, kNumMasks, sprite->masksBuilt ? sprite->maskCount : sprite->fileMaskCount);
    if (bitmap) FillFrames(Slot(o, kFrames), *sprite);
    if (sprite->type == SPRITE_TYPE_SKELETON && sprite->skeleton) {
        const CSkeletonSprite& skeleton = *sprite->skeleton;
        FillAtlas(o, skeleton);
        if (skeleton.data) {
            FillNames(Slot(o, kAnimationNames), skeleton.data->animations,
                      [](const skel::Animation& a) -> const std::string& { return a.name; });
            FillNames(Slot(o, kSkinNames), skeleton.data->skins,
                      [](const skel::Skin& s) -> const std::string& { return s.Name(); });
            FillBones(Slot(o, kBones), *skeleton.data);
            FillSlots(Slot(o, kSlots), skeleton);
        }
    }
    if (sprite->nineSlice)
        FillNineSlice(Slot(o, kNineSlice), *sprite->nineSlice);
    else
        RValue_AssignUndefined(Slot(o, kNineSlice));
    RValue_AssignUndefined(Slot(o, kMessages));
    RValue_AssignUndefined(Slot(o, kFrameInfo));
}

void F_SpriteGetUVs(RValue& result, BRObjectBase* self, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 2) return;
    int32_t frame = Arg_GetInt32(args, 1);
    if (frame < 0) {
        if (!self || self->m_objectKind != OBJECT_KIND_INSTANCE) {
            ReportRuntimeErrorText(
                "sprite_get_uvs() can only be called with a negative index from an instance\n");
            return;
        }
        frame = static_cast<int32_t>(std::floor(static_cast<CInstance*>(self)->GetImageIndex()));
    }
    const CSprite* sprite = SpriteToRead(args, "Trying to get texture from non-existing sprite.");
    if (!sprite) return;
    if (sprite->type != SPRITE_TYPE_BITMAP) {
        ReportRuntimeErrorText("sprite_get_uvs: not supported for non-bitmap sprites");
        return;
    }
    float uvs[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    // No frames (a count of 0 included): the whole-texture answer, and no division by the count.
    if (sprite->frameCount > 0 && !sprite->frames.empty()) {
        int32_t f = frame % sprite->frameCount;
        if (f < 0) f += sprite->frameCount;
        const TPageEntry* e = size_t(f) < sprite->frames.size() ? sprite->frames[size_t(f)] : nullptr;
        const TexturePage* page = e ? TexturePage_Get(e->page) : nullptr;
        if (page && page->width > 0 && page->height > 0) {
            const float w = float(page->width), h = float(page->height);
            uvs[0] = float(e->sourceX) / w;
            uvs[1] = float(e->sourceY) / h;
            uvs[2] = float(e->sourceX + e->sourceWidth) / w;
            uvs[3] = float(e->sourceY + e->sourceHeight) / h;
            uvs[4] = float(e->targetX);
            uvs[5] = float(e->targetY);
            uvs[6] = float(e->targetWidth) / float(e->boundingWidth);
            uvs[7] = float(e->targetHeight) / float(e->boundingHeight);
        }
    }
    SetReals(&result, uvs, 8);
}

void F_SpriteGetConvexHull(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1 || argc > 3) {
        ReportRuntimeError("sprite_get_convex_hull takes 1,2 or 3 parameters, called with %d\n", argc);
        return;
    }
    const int32_t maxPoints =
        argc > 1 && (args[1].kind & KIND_MASK) != VALUE_UNDEFINED ? Arg_GetInt32(args, 1) : -1;
    const int32_t frame =
        argc > 2 && (args[2].kind & KIND_MASK) != VALUE_UNDEFINED ? Arg_GetInt32(args, 2) : 0;
    const int32_t index = SpriteArg(args, true);
    const std::vector<float> points =
        Sprite_GetConvexHull(index >= 0 ? Sprite_Get(index) : nullptr, maxPoints, frame);
    SetReals(&result, points.data(), points.size());
}

void F_SpriteGetTexture(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 2) return;
    const int32_t frame = Arg_GetInt32(args, 1);
    const CSprite* sprite = SpriteToRead(args, "Trying to get texture from non-existing sprite.");
    if (!sprite) return;
    if (sprite->type == SPRITE_TYPE_SWF || sprite->type == SPRITE_TYPE_SVG ||
        sprite->type == SPRITE_TYPE_SKELETON) {
        RValue_AssignReal(&result, -1);
        ReportRuntimeErrorText(sprite->type == SPRITE_TYPE_SKELETON
                                   ? "sprite_get_texture: not supported for skeleton based sprites"
                                   : "sprite_get_texture: not supported for vector sprites");
        return;
    }
    RValue_Release(&result);
    RValue_InitPtr(&result, reinterpret_cast<void*>(sprite->GetTexture(frame)));
}
